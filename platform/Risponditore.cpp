/*
 * Keeps the one answerer in force and implements those that show nothing themselves: one logs
 * requests, one plays back queued answers, and one collects plain messages and forwards the rest.
 * Requests go to whichever answerer sits in a single static slot; ImpostaRisponditore swaps that
 * slot and hands the previous owner to the caller, so nested replacements have to be undone in
 * reverse order. The slot has no lock. Logging and scripted answerers share RispostaPredefinita,
 * so an unscripted message gets the same answer from both.
 */
#include "platform/Risponditore.h"

#include "platform/Tentativi.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

std::unique_ptr<TRisponditore>& Corrente() {
    static std::unique_ptr<TRisponditore> r;
    return r;
}

// The queue must not be empty, so callers test that first. The entry is erased before its value is
// used, so a handler taken from a queue may add to that queue while it runs.
template <typename T> T Preleva(std::vector<T>& Coda) {
    T v = std::move(Coda.front());
    Coda.erase(Coda.begin());
    return v;
}

class TRisponditoreBatch : public TRisponditore {
public:
    explicit TRisponditoreBatch(std::function<void(const QString&)> Registro)
        : FRegistro(std::move(Registro)) {}

    TRispostaDialogo Dialogo(const TRichiestaDialogo& r) override {
        // Title "A", heading "B", text "C" and details "D" give "A: B - C" with "D" on the next
        // line; without a heading the line is "A: C".
        FRegistro(r.Titolo + QLatin1String(": ") +
                  (r.Intestazione.isEmpty() ? QString() : r.Intestazione + QLatin1String(" - ")) + r.Testo +
                  (r.Dettagli.isEmpty() ? QString() : QLatin1String("\n") + r.Dettagli));
        return TRisponditoreScritto::RispostaPredefinita(r);
    }
    std::optional<QString> Input(const TRichiestaInput& r) override {
        FRegistro(r.Titolo + QLatin1String(": ") + r.Domanda);
        return r.Valore;
    }
    QString SceltaFile(const TRichiestaFile& r) override {
        FRegistro(r.Titolo);
        return {};
    }
    QString SceltaCartella(const QString& Titolo, const QString&) override {
        FRegistro(Titolo);
        return {};
    }
    // A window's title and the texts it shows (a report of an exception is one), the text of its
    // read-only boxes too: a report shown in a scrollable box is all in there.
    int EseguiFinestra(QDialog& f) override {
        // The search goes down through nested widgets and finds hidden ones too. The window is
        // read as built and never run.
        QStringList testi{f.windowTitle()};
        for (const QLabel* l : f.findChildren<QLabel*>())
            if (!l->text().isEmpty())
                testi << l->text();
        for (const QPlainTextEdit* t : f.findChildren<QPlainTextEdit*>())
            if (t->isReadOnly() && !t->toPlainText().isEmpty())
                testi << t->toPlainText();
        FRegistro(testi.join(QLatin1Char('\n')));
        return QDialog::Rejected;
    }
    // Replaces the base version so that no window is made; no attempt is made either.
    int EseguiAttesa(TTentativi& t) override {
        FRegistro(t.Titolo + QLatin1String(": ") + t.Didascalia);
        return TTentativi::RisultatoAnnullato;
    }
    bool Interattivo() const override { return false; }

private:
    std::function<void(const QString&)> FRegistro;
};

} // namespace

int TRisponditore::EseguiAttesa(TTentativi& Attesa) {
    const std::unique_ptr<QDialog> finestra = Attesa.CreaFinestra();
    return EseguiFinestra(*finestra);
}

TRisponditore& Risponditore() {
    auto& r = Corrente();
    // An empty slot, at the first call or after a null answerer was installed, is filled with the
    // real one. The reference lasts until that answerer is destroyed.
    if (!r)
        r = CreaRisponditoreQt();
    return *r;
}

std::unique_ptr<TRisponditore> ImpostaRisponditore(std::unique_ptr<TRisponditore> Nuovo) {
    // After the swap Nuovo holds the previous answerer, null if there was none; a caller that
    // drops the result destroys it.
    std::swap(Corrente(), Nuovo);
    return Nuovo;
}

std::unique_ptr<TRisponditore> CreaRisponditoreBatch(std::function<void(const QString&)> Registro) {
    return std::make_unique<TRisponditoreBatch>(std::move(Registro));
}

// Writes into the list of the TRaccoltaAvvisi that made it, so it must not outlive that object.
// Precedente is used without a test and has to be set before the first request.
class TRaccoltaAvvisi::TRisponditoreRaccolta : public TRisponditore {
public:
    TRisponditoreRaccolta(std::function<QString()> Contesto, QList<TAvvisoRaccolto>& Avvisi)
        : FContesto(std::move(Contesto)), FAvvisi(Avvisi) {}

    std::unique_ptr<TRisponditore> Precedente;

    TRispostaDialogo Dialogo(const TRichiestaDialogo& r) override {
        if (!r.PulsanteOk || !r.TestoCasella.isEmpty())
            return Precedente->Dialogo(r);
        FAvvisi.append({FContesto ? FContesto() : QString(), r});
        return {1, false};
    }
    std::optional<QString> Input(const TRichiestaInput& r) override { return Precedente->Input(r); }
    QString SceltaFile(const TRichiestaFile& r) override { return Precedente->SceltaFile(r); }
    QString SceltaCartella(const QString& t, const QString& c) override { return Precedente->SceltaCartella(t, c); }
    int EseguiFinestra(QDialog& f) override { return Precedente->EseguiFinestra(f); }
    // Forwarded rather than inherited: the base version would make a window and bypass the
    // previous answerer's own way of running a wait.
    int EseguiAttesa(TTentativi& a) override { return Precedente->EseguiAttesa(a); }
    bool Interattivo() const override { return Precedente->Interattivo(); }

private:
    std::function<QString()> FContesto;
    QList<TAvvisoRaccolto>& FAvvisi;
};

TRaccoltaAvvisi::TRaccoltaAvvisi(std::function<QString()> Contesto) {
    auto r = std::make_unique<TRisponditoreRaccolta>(std::move(Contesto), FAvvisi);
    // Taken before the move below, which gives ownership to the slot; this plain pointer is how
    // the previous answerer is reached again.
    FRaccolta = r.get();
    // The answerer in force is made first when none is yet, so that there is one to go back to.
    Risponditore();
    FRaccolta->Precedente = ImpostaRisponditore(std::move(r));
}

TRaccoltaAvvisi::~TRaccoltaAvvisi() {
    // Counts on the collector still being the one installed. The swap returns it and it is
    // destroyed at once, while FAvvisi still exists.
    ImpostaRisponditore(std::move(FRaccolta->Precedente));
}

TRispostaDialogo TRisponditoreScritto::RispostaPredefinita(const TRichiestaDialogo& r) {
    // With three buttons, default 1 answers 101; default -1, or 5, falls through to OK.
    if (r.PulsantePredefinito >= 0 && r.PulsantePredefinito < r.Pulsanti.size())
        return {100 + r.PulsantePredefinito, false};
    if (r.PulsanteOk)
        return {1, false};
    return {0, false};
}

void TRisponditoreScritto::Azzera() {
    FRisposte.clear();
    FInput.clear();
    FFile.clear();
    FFinestre.clear();
    FAttese.clear();
    FDialoghi.clear();
    FInputRichiesti.clear();
    FFinestreMostrate.clear();
    FScelteChieste.clear();
    FRichiesteFile.clear();
}

TRispostaDialogo TRisponditoreScritto::Dialogo(const TRichiestaDialogo& r) {
    FDialoghi.push_back(r);
    return FRisposte.empty() ? RispostaPredefinita(r) : Preleva(FRisposte);
}

std::optional<QString> TRisponditoreScritto::Input(const TRichiestaInput& r) {
    FInputRichiesti.push_back(r);
    // A queued empty optional plays a cancelled box, while an empty queue returns the initial
    // text.
    return FInput.empty() ? std::optional<QString>(r.Valore) : Preleva(FInput);
}

QString TRisponditoreScritto::SceltaFile(const TRichiestaFile& r) {
    FScelteChieste << r.Titolo;
    FRichiesteFile.push_back(r);
    return FFile.empty() ? QString() : Preleva(FFile);
}

QString TRisponditoreScritto::SceltaCartella(const QString& Titolo, const QString&) {
    FScelteChieste << Titolo;
    // Files and folders share one queue, so answers are taken in the order the choosers are asked
    // for, whichever kind they are.
    return FFile.empty() ? QString() : Preleva(FFile);
}

int TRisponditoreScritto::EseguiFinestra(QDialog& f) {
    FFinestreMostrate << (f.objectName().isEmpty() ? f.windowTitle() : f.objectName());
    return FFinestre.empty() ? int(QDialog::Rejected) : Preleva(FFinestre)(f);
}

int TRisponditoreScritto::EseguiAttesa(TTentativi& t) {
    FFinestreMostrate << t.Nome;
    if (!FAttese.empty())
        Preleva(FAttese)(t);
    return t.Esito().value_or(TTentativi::RisultatoAnnullato);
}
