#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QMessageBox;
class QWidget;
class TTentativi;

// Every modal interaction of the program (messages, questions, input boxes, file and folder
// pickers, modal windows, waits that retry) goes through one replaceable answerer. The real one
// shows Qt dialogs; the scripted one answers tests from a queue and records what was asked; the
// batch one logs the request and takes the default. Logic below the windows therefore never
// blocks on a dialog.

enum class TIconaDialogo { Nessuna, Avviso, Errore, Informazione, Domanda };

struct TRichiestaDialogo {
    // False: a plain message box (before start-up is complete or after the loop has ended).
    bool TaskDialog = true;
    QString Titolo;       // window caption
    QString Intestazione; // heading above the text ("Attenzione", "Errore", ...)
    QString Testo;
    TIconaDialogo Icona = TIconaDialogo::Nessuna;
    bool PulsanteOk = false;      // the standard OK button, answering 1
    QStringList Pulsanti;         // custom buttons, answering 100 + their position
    int PulsantePredefinito = -1; // position in Pulsanti, -1 for the dialog's own default
    QString PieDiPagina;
    QString TestoCasella; // verification check box, shown when not empty
    // Text kept out of sight under the message until the user asks for it (a server's own
    // words, an exception report).
    QString Dettagli;
};

struct TRispostaDialogo {
    int Risultato = 0; // 1 for OK, 100 + i for custom button i, 0 when closed otherwise
    bool CasellaSpuntata = false;
};

struct TRichiestaInput {
    QString Titolo;
    QString Domanda;
    QString Valore; // initial text
    bool Password = false;
};

struct TRichiestaFile {
    QString Titolo;
    QString Cartella;
    QString NomeFile;
    QString Filtro; // "Descrizione|*.ext|..." as the program writes it
    bool Salva = false;
};

class TRisponditore {
public:
    virtual ~TRisponditore() = default;
    virtual TRispostaDialogo Dialogo(const TRichiestaDialogo& Richiesta) = 0;
    // Empty optional when the user cancelled.
    virtual std::optional<QString> Input(const TRichiestaInput& Richiesta) = 0;
    // Empty text when the user cancelled.
    virtual QString SceltaFile(const TRichiestaFile& Richiesta) = 0;
    virtual QString SceltaCartella(const QString& Titolo, const QString& Cartella) = 0;
    // Shows a modal window and returns its result code (QDialog::Accepted, Rejected or the value
    // given to done()).
    virtual int EseguiFinestra(QDialog& Finestra) = 0;
    // Runs a wait that retries until it is obtained or given up, and returns how it ended
    // (TTentativi::RisultatoOttenuto or the code it was given up with). Unless replaced, the
    // wait's own window shows it through EseguiFinestra.
    virtual int EseguiAttesa(TTentativi& Attesa);
    // False when nothing may be shown on screen (tests, batch mode).
    virtual bool Interattivo() const = 0;
};

// The answerer in force; the real one unless replaced.
TRisponditore& Risponditore();
// Replaces the answerer and returns the previous one (to restore it).
std::unique_ptr<TRisponditore> ImpostaRisponditore(std::unique_ptr<TRisponditore> Nuovo);

// Shows real Qt dialogs.
std::unique_ptr<TRisponditore> CreaRisponditoreQt();
// The message box in which that answerer shows a request (plain boxes, and every message when the
// program has no task-dialog window): its buttons carry the result numbers of TRispostaDialogo.
std::unique_ptr<QMessageBox> CreaMessageBox(const TRichiestaDialogo& Richiesta, QWidget* Parent = nullptr);
// A file chooser's filter as the program writes it ("Testo|*.txt|Tutti|*.*") in Qt's form
// ("Testo (*.txt);;Tutti (*.*)").
QString FiltroQt(const QString& Filtro);

// Answers from queues; with an empty queue it takes the default (the default button, else OK,
// else 0; the initial input value; no file; the window's handler or Rejected; a wait given up
// at once). Records requests.
class TRisponditoreScritto : public TRisponditore {
public:
    using TGestoreFinestra = std::function<int(QDialog&)>;
    using TGestoreAttesa = std::function<void(TTentativi&)>;

    void AccodaRisposta(TRispostaDialogo Risposta) { FRisposte.push_back(Risposta); }
    void AccodaRisultato(int Risultato) { FRisposte.push_back({Risultato, false}); }
    void AccodaInput(std::optional<QString> Valore) { FInput.push_back(std::move(Valore)); }
    void AccodaFile(QString NomeFile) { FFile.push_back(std::move(NomeFile)); }
    // Handler for the next modal window (any name); it may fill the window and must return a code.
    void AccodaFinestra(TGestoreFinestra Gestore) { FFinestre.push_back(std::move(Gestore)); }
    // Handler for the next wait: it drives the attempts (no window is made); a wait it leaves
    // unfinished counts as closed by the user (RisultatoAnnullato). Attesa is the wait's own type.
    template <typename Attesa> void AccodaAttesa(std::function<void(Attesa&)> Gestore) {
        FAttese.push_back([G = std::move(Gestore)](TTentativi& t) { G(dynamic_cast<Attesa&>(t)); });
    }

    const std::vector<TRichiestaDialogo>& Dialoghi() const { return FDialoghi; }
    const std::vector<TRichiestaInput>& Inputs() const { return FInputRichiesti; }
    const QStringList& FinestreMostrate() const { return FFinestreMostrate; }
    // The titles of the file and folder choosers asked for.
    const QStringList& ScelteChieste() const { return FScelteChieste; }
    // The file choosers asked for, whole (start folder, filter).
    const std::vector<TRichiestaFile>& RichiesteFile() const { return FRichiesteFile; }
    void Azzera();

    TRispostaDialogo Dialogo(const TRichiestaDialogo& Richiesta) override;
    std::optional<QString> Input(const TRichiestaInput& Richiesta) override;
    QString SceltaFile(const TRichiestaFile& Richiesta) override;
    QString SceltaCartella(const QString& Titolo, const QString& Cartella) override;
    int EseguiFinestra(QDialog& Finestra) override;
    int EseguiAttesa(TTentativi& Attesa) override;
    bool Interattivo() const override { return false; }

    static TRispostaDialogo RispostaPredefinita(const TRichiestaDialogo& Richiesta);

private:
    std::vector<TRispostaDialogo> FRisposte;
    std::vector<std::optional<QString>> FInput;
    std::vector<QString> FFile;
    std::vector<TGestoreFinestra> FFinestre;
    std::vector<TGestoreAttesa> FAttese;
    std::vector<TRichiestaDialogo> FDialoghi;
    std::vector<TRichiestaInput> FInputRichiesti;
    QStringList FFinestreMostrate;
    QStringList FScelteChieste;
    std::vector<TRichiestaFile> FRichiesteFile;
};

// Batch mode: writes what it would have asked to the sink and takes the default.
std::unique_ptr<TRisponditore> CreaRisponditoreBatch(std::function<void(const QString&)> Registro);

// A message taken down instead of shown, with the label of what it was about.
struct TAvvisoRaccolto {
    QString Contesto;
    TRichiestaDialogo Richiesta;
};

// For the length of a run that must not stop at every message (a batch of returns): a plain
// message (an OK button and no check box to read back: nothing to choose) is taken down with
// Contesto's label of that moment and answered OK; every other request (a question, a window, a
// wait, a choice) goes to the answerer that was in force, which is back when the object goes.
class TRaccoltaAvvisi {
public:
    explicit TRaccoltaAvvisi(std::function<QString()> Contesto);
    ~TRaccoltaAvvisi();
    TRaccoltaAvvisi(const TRaccoltaAvvisi&) = delete;
    TRaccoltaAvvisi& operator=(const TRaccoltaAvvisi&) = delete;

    const QList<TAvvisoRaccolto>& Avvisi() const { return FAvvisi; }

private:
    class TRisponditoreRaccolta;
    QList<TAvvisoRaccolto> FAvvisi;
    TRisponditoreRaccolta* FRaccolta;
};

// The window a dialog of the answerer belongs to: the modal window on top (a batch run's window,
// say, while its steps run), else the active one; nullptr when there is neither. A dialog kept to
// it stays in front of it whatever the window manager raises.
QWidget* FinestraPadreDialoghi();
