/*
 * Works out a percentage rate from two sums read from the VAT table and three amounts typed by the
 * user, and hands it back to the caller. CalcolaAliquotaMedia drives it: it checks that VAT rows
 * exist, loads a fresh TAliquotaMedia, shows it in a modal window and returns what Salva stored.
 * Amounts stay as text between the steps and become numbers only inside the computation. The
 * window works on the caller's object by reference, so its buttons copy the fields in with Leggi,
 * compute, then copy everything back out with Mostra.
 */
#include "sections/AdAliquotaMedia.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/IniFile.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace LocaliAdAliquotaMedia {
namespace {

// Together with IdResQuadroVE this resolves the name of the table that holds the VAT rows; an
// empty name means there is nothing to sum.
const QString IndiceIVA = QStringLiteral("IVA-2025.INF");
constexpr int IdResQuadroVE = 90;
const QString SezioneIni = QStringLiteral("AliquotaMedia");

// Two decimals after ",", rounded from the value's decimal text as every amount of the program.
QString TestoImporto(double Valore) {
    // QString::number writes "." whatever the system's locale, so the replacement gives the same
    // text on every machine: 1234.5 becomes "1234,50".
    return QString::number(RoundAmount(1, Valore), 'f', 2).replace(u'.', u',');
}

// A shown or typed amount: "." separates thousands and goes, "," marks the decimals; anything
// that is no number counts 0.
double ImportoDaTesto(const QString& Testo) {
    // Works on a copy because remove() changes the string in place. "1.234,50" is read as 1234,50,
    // and since each "." goes, "12.50" is read as 1250.
    return StrToFloatDef(QString(Testo).remove(u'.').trimmed(), 0);
}

// The sums of VAT on taxable operations and of turnover over the return's VAT rows, when the
// VAT archive is there; false leaves both at 0.
bool LeggiSommeIVA(double& IVA, double& Volume) {
    // Both results are cleared before the first early return, so a caller that ignores the answer
    // still reads 0.
    IVA = 0;
    Volume = 0;
    const QString tabella = GetNomeTabellaDaIdRes(IdResQuadroVE, 0, IndiceIVA);
    // The order matters: UniDB is tested before it is used, and the table before it is queried, so
    // a missing VAT archive ends here and no query is run.
    if (tabella.isEmpty() || !UniDB || !UniDB->EsisteTabella(tabella, false))
        return false;
    // Limits the sums to the rows whose key1 is the extended code of the current return, while the
    // ini file is named from CodFiscReale.
    const TQueryAperta q(EseguiQuery(
        SQLSelect({QStringLiteral("sum(ve041001)"), QStringLiteral("sum(ve040001)")}) + SQLFrom(tabella) +
        SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso))));
    if (!q || q->IsEmpty())
        return false;
    // The second index follows the order of the select list: 1 is the sum of ve041001, 2 that of
    // ve040001. Swapping the columns above means swapping these too.
    IVA = GetValoreCampo(q, 1, 1, 0.0, true, varDouble).toDouble();
    Volume = GetValoreCampo(q, 1, 2, 0.0, true, varDouble).toDouble();
    return true;
}

} // namespace
} // namespace LocaliAdAliquotaMedia

// Starts each amount as "0,00" rather than as an empty text, so the object can be shown and
// computed even before Carica.
TAliquotaMedia::TAliquotaMedia()
    : IVAOperazioniImponibili(LocaliAdAliquotaMedia::TestoImporto(0)),
      IVACessioniBeniAmmortizzabili(LocaliAdAliquotaMedia::TestoImporto(0)),
      VolumeDAffari(LocaliAdAliquotaMedia::TestoImporto(0)),
      AltreOpNoIva(LocaliAdAliquotaMedia::TestoImporto(0)),
      AltreOpNoDich(LocaliAdAliquotaMedia::TestoImporto(0)),
      AliquotaMedia(LocaliAdAliquotaMedia::TestoImporto(0)) {}

// Characters outside the accepted ones are dropped, not replaced: "AB/12" gives "AB12". Accented
// letters go as well, because the ranges cover plain ASCII only.
QString TAliquotaMedia::NomeFileIni() {
    QString codice;
    for (const QChar c : PrgConf.CurrDich.CodFiscReale)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
            c == u'-')
            codice += c;
    return PrgConf.OldDirs.Dati + QStringLiteral("IVA-2025-") + codice + QStringLiteral("-almedia.ini");
}

// The two sums replace the texts only when the query answers; otherwise they keep what they held,
// "0,00" on a new object. Salva also writes them to the ini file, but they are not read back from
// there: the VAT rows are their source at each load.
void TAliquotaMedia::Carica() {
    using namespace LocaliAdAliquotaMedia;
    double iva = 0, volume = 0;
    if (LeggiSommeIVA(iva, volume)) {
        IVAOperazioniImponibili = TestoImporto(iva);
        VolumeDAffari = TestoImporto(volume);
    }
    const TIniFile ini(NomeFileIni());
    const QString zero = TestoImporto(0);
    IVACessioniBeniAmmortizzabili = ini.ReadString(SezioneIni, QStringLiteral("IVACBNA"), zero);
    AltreOpNoIva = ini.ReadString(SezioneIni, QStringLiteral("AOPNOIVA"), zero);
    AltreOpNoDich = ini.ReadString(SezioneIni, QStringLiteral("AOPNODIC"), zero);
    Calcola();
}

// With VAT 2.200,00, depreciable goods 200,00 and a turnover of 10.000,00, the rate is 2000 /
// 10000 * 100, shown as "20,00". The test on the denominator covers both the division by zero and
// a negative total. The numerator is not limited, so a larger second amount gives a negative rate.
void TAliquotaMedia::Calcola() {
    using namespace LocaliAdAliquotaMedia;
    const double numeratore = ImportoDaTesto(IVAOperazioniImponibili) - ImportoDaTesto(IVACessioniBeniAmmortizzabili);
    const double denominatore =
        ImportoDaTesto(VolumeDAffari) + ImportoDaTesto(AltreOpNoIva) + ImportoDaTesto(AltreOpNoDich);
    AliquotaMedia = TestoImporto(denominatore > 0 ? numeratore / denominatore * 100 : 0);
}

// Computes first, so that the rate written under "AM" belongs to the amounts written beside it,
// even if the user never pressed the compute button.
void TAliquotaMedia::Salva() {
    using namespace LocaliAdAliquotaMedia;
    Calcola();
    TIniFile ini(NomeFileIni());
    ini.WriteString(SezioneIni, QStringLiteral("VE41"), IVAOperazioniImponibili);
    ini.WriteString(SezioneIni, QStringLiteral("VE40"), VolumeDAffari);
    ini.WriteString(SezioneIni, QStringLiteral("IVACBNA"), IVACessioniBeniAmmortizzabili);
    ini.WriteString(SezioneIni, QStringLiteral("AOPNOIVA"), AltreOpNoIva);
    ini.WriteString(SezioneIni, QStringLiteral("AOPNODIC"), AltreOpNoDich);
    ini.WriteString(SezioneIni, QStringLiteral("AM"), AliquotaMedia);
    if (!ini.SalvaSuFile(NomeFileIni()))
        ViewMessaggio({QStringLiteral("Impossibile salvare gli importi dell'aliquota media nel file:"), NomeFileIni()},
                      {}, mtError);
    // Taken from the rounded text and not from the full quotient, so the caller receives exactly
    // what the window shows: one third gives 33.33.
    FRiportata = ImportoDaTesto(AliquotaMedia);
}

// Dati is kept by reference and must outlive the window. Mostra comes last because it writes into
// widgets created throughout the constructor.
TfrmAliquotaMedia::TfrmAliquotaMedia(TAliquotaMedia& Dati, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FDati(Dati) {
    using namespace LocaliAdAliquotaMedia;
    setObjectName(QStringLiteral("frmAliquotaMedia"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    setFixedSize(691, 216);

    auto* Layout = new QVBoxLayout(this);
    auto* Formula = NuovaEtichetta(
        this, Layout, QStringLiteral("Label3"),
        QStringLiteral("                     IVA operazioni imponibili  - IVA Cessioni beni ammortizzabili\n"
                       "Aliquota media =  ------------------------------------------------------------------------\n"
                       "                     Volume d'affari + altre operazioni non soggette IVA + operazioni non "
                       "soggette a dichiarazione"));
    ImpostaGrassetto(Formula);
    NuovaEtichetta(this, Layout, QStringLiteral("Label2"),
                   QStringLiteral("Gli importi proposti vengono ripresi in automatico dalla dichiarazione ai fini I.V.A."));

    auto* Importi = new QGridLayout;
    // Returns the label so that the two filled by Mostra can be kept in members; the fixed signs
    // and captions need no pointer.
    const auto Etichetta = [&](const QString& Nome, const QString& Testo, int Riga, int Colonna) {
        auto* l = NuovoControllo<QLabel>(this, Nome, Testo);
        Importi->addWidget(l, Riga, Colonna);
        return l;
    };
    const auto Importo = [&](const QString& Nome, const QString& Suggerimento, int Riga, int Colonna) {
        auto* e = NuovoControllo<QLineEdit>(this, Nome);
        e->setToolTip(Suggerimento);
        e->setAlignment(Qt::AlignRight);
        e->setPlaceholderText(TestoImporto(0));
        Importi->addWidget(e, Riga, Colonna);
        return e;
    };
    LblIVAOperazioniImponibili = Etichetta(QStringLiteral("LblIVAOperazioniImponibili"), {}, 0, 0);
    Etichetta(QStringLiteral("Lblmeno"), QStringLiteral("-"), 0, 1);
    edtIVACessioniBeniAmmortizzabili = Importo(QStringLiteral("edtIVACessioniBeniAmmortizzabili"),
                                               QStringLiteral("IVA Cessioni beni ammortizzabili"), 0, 2);
    LblVolumeDAffari = Etichetta(QStringLiteral("LblVolumeDAffari"), {}, 1, 0);
    Etichetta(QStringLiteral("Lblpiu1"), QStringLiteral("+"), 1, 1);
    edtAltreOpNoIva = Importo(QStringLiteral("edtAltreOpNoIva"), QStringLiteral("altre operazioni non soggette IVA"), 1, 2);
    Etichetta(QStringLiteral("Lblpiu2"), QStringLiteral("+"), 1, 3);
    edtAltreOpNoDich =
        Importo(QStringLiteral("edtAltreOpNoDich"), QStringLiteral("Operazioni non soggette a dichiarazione"), 1, 4);
    Etichetta(QStringLiteral("LblUguale"), QStringLiteral("="), 1, 5);
    edtAliquotaMedia = Importo(QStringLiteral("edtAliquotaMedia"), {}, 1, 6);
    // The rate is a result: the field cannot be typed in, and Leggi does not read it.
    edtAliquotaMedia->setEnabled(false);
    Etichetta(QStringLiteral("Label4"), QStringLiteral("Aliquota media"), 0, 6);
    for (QLabel* l : {LblIVAOperazioniImponibili, LblVolumeDAffari})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Layout->addLayout(Importi);

    auto* Pulsanti = new QHBoxLayout;
    NuovaEtichetta(this, Pulsanti, QStringLiteral("Label1"), QStringLiteral("Vers. 17.6.15"));
    Pulsanti->addStretch();
    BtnCalcola = NuovoPulsante(this, Pulsanti, QStringLiteral("BtnCalcola"), QStringLiteral("&Calcola"));
    // Enter in a field therefore recomputes and leaves the window open.
    BtnCalcola->setDefault(true);
    BtnSalva = NuovoPulsante(this, Pulsanti, QStringLiteral("BtnSalva"), QStringLiteral("Salva e &Riporta totale"));
    BtnEsci = NuovoPulsante(this, Pulsanti, QStringLiteral("BtnEsci"), QStringLiteral("&Esci"));
    Layout->addLayout(Pulsanti);

    // Leggi must come first, or Calcola would work on the previous amounts and Mostra would then
    // overwrite what was just typed.
    connect(BtnCalcola, &QPushButton::clicked, this, [this] {
        Leggi();
        FDati.Calcola();
        Mostra();
    });
    connect(BtnSalva, &QPushButton::clicked, this, [this] {
        Leggi();
        FDati.Salva();
        Mostra();
        // Both closing buttons give the same modal result, so the caller tells them apart by
        // Riportata and not by the window's answer.
        done(RisultatoChiusura);
    });
    connect(BtnEsci, &QPushButton::clicked, this, [this] { done(RisultatoChiusura); });
    Mostra();
}

void TfrmAliquotaMedia::Mostra() {
    LblIVAOperazioniImponibili->setText(FDati.IVAOperazioniImponibili);
    edtIVACessioniBeniAmmortizzabili->setText(FDati.IVACessioniBeniAmmortizzabili);
    LblVolumeDAffari->setText(FDati.VolumeDAffari);
    edtAltreOpNoIva->setText(FDati.AltreOpNoIva);
    edtAltreOpNoDich->setText(FDati.AltreOpNoDich);
    edtAliquotaMedia->setText(FDati.AliquotaMedia);
}

// Copies back just the three editable amounts, as typed; the sums and the rate cannot be changed
// in the window.
void TfrmAliquotaMedia::Leggi() {
    FDati.IVACessioniBeniAmmortizzabili = edtIVACessioniBeniAmmortizzabili->text();
    FDati.AltreOpNoIva = edtAltreOpNoIva->text();
    FDati.AltreOpNoDich = edtAltreOpNoDich->text();
}

// Dati is declared before Form, so the window is destroyed before the object it refers to. Being
// new at each call, Dati holds no rate unless Salva ran in this window. Exceptions are reported
// here and become an empty answer, so they do not reach the caller.
std::optional<double> CalcolaAliquotaMedia() {
    try {
        if (ContaRecordIVA() < 1) {
            ViewMessaggio({QStringLiteral("Per poter effettuare il calcolo dell'aliquota media"),
                           QStringLiteral("si deve registrare il quadro \"Intercalare\" della dichiarazione IVA")},
                          {}, mtInformation);
            return std::nullopt;
        }
        TAliquotaMedia Dati;
        Dati.Carica();
        TfrmAliquotaMedia Form(Dati);
        Risponditore().EseguiFinestra(Form);
        return Dati.Riportata();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CalcolaAliquotaMedia"));
        return std::nullopt;
    }
}
