#pragma once

// The taxpayer and group selection of the main window's taxpayer panel, together with the panel's
// section tree, verified-return mark, notes and recent taxpayers.
//
// The panel decides which return the whole program works on: it validates the typed or chosen
// taxpayer, holds it under a shared-key lock on its real tax code (a second workstation waits
// with "Identificativo già in uso dallo stato quadri"), fills PrgConf.CurrDich and
// PrgConf.CurrGruppo and tells the product through the events 93, 96, 97, 100 and 101. The
// logic works on the widgets the main window hands over, so that it runs without the window.

#include "framework/LibGlobals.h"
#include "shell/LibAlberoQuadri.h"
#include "shell/LibRecenti.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

inline constexpr const char* InfoLockStatoQuadri = "Identificativo già in uso dallo stato quadri";

// Accepts the text for the kind of taxpayer the product takes: with tlPersonaFisica the part
// before the first "_" must have 16 characters, with tlSocieta 11; a text with "#" always passes.
// Otherwise "Tipo dichiarante incompatibile" (unless Silenzioso) and false.
bool VerificaTipoDichiarante(TFiltroCF FiltroCF, const QString& Testo, bool Silenzioso);

// The widgets of the panel; any of them but EditDich may be null.
struct TWidgetPannelloSQ {
    QWidget* PanelSQ = nullptr;
    QLabel* LabelHeader = nullptr;
    QComboBox* EditGruppo = nullptr;
    QComboBox* EditDich = nullptr;
    QLabel* LabelSottoDich = nullptr;
    QCheckBox* CheckVerificata = nullptr;
    QLabel* LabelVerificata = nullptr;
    QLabel* LabelVerificataDa = nullptr;
    QPlainTextEdit* MemoAppunti = nullptr;
    QTreeWidget* TreeListQuadri = nullptr;
    TLegendaQuadri Legenda;
    // A double click on a line opens its section (off when the window wires the tree itself).
    bool ApriConDoppioClic = true;
};

class TPannelloSQ : public QObject {
    Q_OBJECT
public:
    // InviaEvento sends a product event (the main window's own dispatcher) and gives its answer.
    using TInviaEvento = std::function<qint32(quint32 Msg, qint32 wParam, qint32 lParam)>;
    TPannelloSQ(const TWidgetPannelloSQ& Widget, TInviaEvento InviaEvento, QObject* Parent = nullptr);

    // Hiding and showing the panel around an open mask; the panel's own visibility unless replaced.
    std::function<void()> NascondiPannelloSQ;
    std::function<void()> MostraPannelloSQ;

    bool ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione);
    bool ConvalidaGruppo(bool Silenzioso);
    void ChiudiDichiarante();
    void AzzeraDichiarante();
    QString ConvCodFiscToDenom(const QString& CodFisc) const;
    QString ConvDenomToCodFisc(const QString& Denom) const;
    void AggiornaLookupAnagraficaDichiarante();
    void ApriDichiarante();
    void SelezionaDaAnagraficaUnica();
    void ApriGruppo();
    void CreaCodiceFiscaleDichiarante();
    void AggiornaIntestazione();
    void AggiornaLabelDichiarante();
    void InitSelezioneGruppo();
    void InitSelezioneDichiarante();
    void ApriMaskForm(qint32 Valore, qint32 IdRes, const QString& CodFisc, bool Convalida, bool Nuovo);
    void MaskFormChiusa(qint32 IdRes, bool Ricalcolo);
    void ApriAnagraficaDichiarante();
    void ApriAltroDichiarante();
    void ApriAnagraficaGruppo();
    void ApriAltroGruppo();

    // The section tree.
    bool CaricaAlberoQuadri();
    void AggiornaInfoSQ();
    void ApriQuadroDaNodo(QTreeWidgetItem* Nodo);
    void ApriMaskFormByNodeElementi(QTreeWidgetItem* Nodo);
    // Puts the legend's five captions back and shows them.
    void AzzeraLegenda() { AzzeraLegendaQuadri(W.Legenda); }

    // The verified-return mark.
    void LeggiStatoVerificata();
    void MostraStatoVerificata(const QString& Data, const QString& Utente, bool Azzera);
    void CheckVerificataClick();
    void CambiaStatoVerificata();
    bool CheckQuadriDaRivedere();

    // Notes of the current taxpayer.
    void CaricaAppunti();
    void SalvaAppunti();
    void PulisciAppunti();
    void ApriAppunti();

    TDichiarantiRecenti& Recenti() { return FRecenti; }
    // Puts a recent taxpayer into the box and validates it.
    bool SelezionaRecente(const QString& Key1);
    // The "Dichiaranti recenti" list, newest first; the chosen one is validated.
    void ApriDichiarantiRecenti();

    // The lookup rows: key1 and "denominazione" (surname, a blank, name from the central registry).
    struct TRigaLookup {
        QString Key1;
        QString Denominazione;
    };
    const QList<TRigaLookup>& RigheLookup() const { return FLookup; }
    QSortFilterProxyModel* ModelloLookupFiltrato() const { return FFiltro; }
    // The "contains" filter of the drop-down (case-insensitive on denominazione).
    void FiltraLookup(const QString& Testo);

    // The SQL texts of the lists (the program's text: literals between double quotes).
    QString SQLElencoDichiaranti() const;
    QString SQLAnagraficaUnica() const;
    QString SQLElencoGruppi() const;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    qint32 Evento(quint32 Msg, qint32 wParam = 0, qint32 lParam = 0) const;
    QString TestoDich() const;
    QString TestoGruppo() const;
    void ImpostaTestoDich(const QString& Testo);
    void FocusDich();
    void FocusAlbero();
    void AzzeraCorrente(bool AncheGruppo);
    bool ValidaSceltaElenco(const QString& Key1, bool ChiediCreazione);

    TWidgetPannelloSQ W;
    TInviaEvento FInviaEvento;
    TDichiarantiRecenti FRecenti;
    QList<TRigaLookup> FLookup;
    QStandardItemModel* FModelloLookup;
    QSortFilterProxyModel* FFiltro;
    QPointer<QWidget> FVistaLookup; // the drop-down's window
    TPrgConfCurrDich FOldCurrDich;
    bool FOldCurrDichAttivo = false;
    bool FConvalidaDichiaranteInCorso = false;
    bool FSkipEventEditDich = false;
};
