/*
 * Holds the corporate data of one company, keeps them in an ini file named by the company's code,
 * and fills document masters with them. A code first goes through ValidaCodiceSocieta, which takes
 * the name from the registry, remembers the bytes of the file and loads it; only then can
 * SalvaFileSocieta write. The types of company and administration decide how many rows the grids
 * of persons have, so a change of either has to end in AggiornaLayout. Genera reads the same
 * fields through Marcatori and replaces the markers inside a .docx or .odt master.
 */
#include "taxpayers/LibDatiSocieta.h"

#include "database/lock/LibLockUtils.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "platform/Risponditore.h"
#include "platform/Zip.h"
#include "shell/LibMainForm.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiSocietaForm.h"
#include "taxpayers/adattendere.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

// Indexed by TGrigliaCariche, and at the same time the section names in the company file: changing
// a text or the order would make existing files read as empty or into the wrong grid. "PRESIDENTE
// CS" and "CONTROLLO CONTABILE" also hold the SCADENZA key of their body.
const char* const SezioniCariche[gcNumeroGriglie] = {"PRESIDENTE",        "DELEGATO",          "CONSIGLIERI",
                                                      "PRESIDENTE CS",     "SINDACI EFFETTIVI", "SINDACI SUPPLENTI",
                                                      "CONTROLLO CONTABILE"};
// The position is the row number: 0 is the heading and 9 the total. Row 8 has no label but takes
// amounts like the others, so DigitaAzioni names it by its number.
const char* const NomiRigheAzioni[TDatiSocieta::RigheAzioniSpa] = {
    "Tipo",      "Ordinarie",     "Privilegiate",    "Voto limitato", "Prest.Accessorie",
    "Godimento", "Prest. Lavoro", "Altre Categorie", "",              "TOTALE"};
// Indexed by TipoAmministrazione. Entry 1 is the short form for the [TIPOAMM] marker; CaptionAmm1
// replaces it with the president's title.
const char* const TipiAmministrazione[] = {"Amministratore unico", "C.d.A.", "Liquidatore"};
const char* const TipiControllo[] = {"Collegio sindacale", "Società di revisione", "Revisore contabile"};

// The most data rows a person grid has in any layout.
constexpr int MassimoRigheCariche = 10;
// A company file is a few kilobytes: anything far larger is not one, and is not read.
constexpr qint64 MassimoFileSocieta = 1024 * 1024;
// The parts of a master the markers are replaced in.
constexpr qint64 MassimoParteMaster = 64 * 1024 * 1024;

// Data rows of each grid: administration 0 or 2, C.d.A. with an S.p.A., C.d.A. with another form.
constexpr int RigheCariche[gcNumeroGriglie][3] = {{1, 1, 1}, {0, 5, 1}, {0, 10, 10}, {1, 1, 1},
                                                  {5, 5, 5}, {2, 2, 2}, {1, 1, 1}};

const QString Attesa = QStringLiteral("... Elaborazione ... Attendere prego ...");

// A number of the share grid: blanks removed and "." read as the decimal comma. Only plain
// decimal numbers of the grid's size count; anything else is 0, so that every total stays a
// finite number.
double NumeroAzioni(const QString& Testo) {
    QString t = Testo;
    t.remove(u' ');
    // Only the first point becomes a comma. "1 000.50" turns into "1000,50" and counts as 1000.5,
    // while "1.000,50" turns into "1,000,50", does not match the pattern and counts as 0.
    const qsizetype Punto = t.indexOf(u'.');
    if (Punto >= 0)
        t[Punto] = u',';
    static const QRegularExpression Numero(QStringLiteral("^[+-]?\\d{1,15}(,\\d{1,6})?$"));
    if (!Numero.match(t).hasMatch())
        return 0;
    return t.replace(u',', u'.').toDouble();
}

QString TestoAzioni(double Valore) {
    // 12.5 becomes "12.50" padded with blanks on the left to ten characters. NumeroAzioni removes
    // the blanks when it reads the cell again, and a longer number is not cut.
    return QString::number(Valore, 'f', 2).rightJustified(10, u' ');
}

// A value of the file for an edit of that length (upper case, as the edit keeps it).
QString Campo(const TIniFile& Ini, const char* Sezione, const char* Chiave, int Lunghezza) {
    // Trimmed before the cut, so that leading blanks do not take the place of real characters.
    return Ini.ReadString(QLatin1String(Sezione), QLatin1String(Chiave)).trimmed().left(Lunghezza).toUpper();
}

QString Data(const TIniFile& Ini, const char* Sezione, const char* Chiave, const QString& Default) {
    const QString t = Ini.ReadString(QLatin1String(Sezione), QLatin1String(Chiave)).trimmed();
    // The text has to be a real date in this exact form: "31/02/2025" gives the default. What is
    // kept is the text itself, not a date.
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy")).isValid() ? t : Default;
}

int Indice(const TIniFile& Ini, const char* Sezione, int Default, int Minimo, int Massimo) {
    const int v = Ini.ReadInteger(QLatin1String(Sezione), QStringLiteral("TIPO"), Default);
    // A value out of range gives the default and is not moved to the nearest bound: with 0 to 2
    // and default 1, a 7 in the file reads as 1. The values index the tables above, so they must
    // stay within them.
    return v >= Minimo && v <= Massimo ? v : Default;
}

QString EscapeXml(const QString& Testo) {
    // The values go into XML, where an ampersand or an angle bracket in a company name would make
    // the document unreadable. toHtmlEscaped covers these and the double quote, but not the
    // apostrophe, which is added below.
    QString r = Testo.toHtmlEscaped();
    r.replace(u'\'', QStringLiteral("&apos;"));
    return r;
}

QByteArray Sostituisci(QByteArray Testo, const QList<QPair<QString, QString>>& Marcatori) {
    // Replaces on the raw bytes, one marker after the other. A marker is found only if the master
    // stores it in one piece: if the word processor split it between two formatted runs, it stays
    // in the document.
    for (const auto& [Marcatore, Valore] : Marcatori)
        Testo.replace(Marcatore.toUtf8(), EscapeXml(Valore).toUtf8());
    return Testo;
}

// Closes the please-wait window however the work ends.
struct TAttesaAperta {
    explicit TAttesaAperta(const QString& Testo) { OpenAttendereForm(Testo); }
    ~TAttesaAperta() { CloseAttendereForm(); }
};

} // namespace

const QList<TModelloDocumento>& ModelliDocumento() {
    static const QString Soci = QStringLiteral("Assemblea dei soci");
    static const QString Cda = QStringLiteral("C.d.A. / Amministratore Unico");
    // The first value is the number Genera searches by, not a position: 10 is not used. The last
    // is the master's file name without extension, also used to name the document, so the blank at
    // the end of number 3 is part of it.
    static const QList<TModelloDocumento> Modelli = {
        {1, Soci, "Verbale di approvazione bilancio", "Mod-2025-Verbale assemblea ordinaria"},
        {2, Soci, "Proposta di approvazione del bilancio", "Mod-2025-Proposta di approvazione bilancio"},
        {3, Soci, "Dichiarazione di approvazione del bilancio", "Mod-2025-Dichiarazione di approvazione "},
        {4, Soci, "Verbale nomina cariche sociali", "Mod-2025-Nomina carica"},
        {5, Soci, "Verbale assemblea deserta", "Mod-2025-Deserta"},
        {6, Soci, "Verbale generico", "Mod-2025-Verbale assemblea generica"},
        {7, Cda, "Verb.approv. bozza bilancio, conv. assemblea dei soci", "Mod-2025-Cda-approvazione bilancio"},
        {8, Cda, "Convocazione", "Mod-2025-Convocazione cda"},
        {9, Cda, "Convocazione assemblea dei soci", "Mod-2025-Convocazione assemblea soci"},
        {11, Cda, "Verbale generico", "Mod-2025-Verbale cda assemblea generica"},
    };
    return Modelli;
}

TDatiSocieta::TDatiSocieta() {
    for (int r = 0; r < RigheAzioniSpa; ++r)
        Azioni[r][0] = QString::fromUtf8(NomiRigheAzioni[r]);
    Azioni[0][1] = QStringLiteral("Numero");
    Azioni[0][2] = QStringLiteral("Nominale");
    Azioni[0][3] = QStringLiteral("Totale");
    // Each grid starts with its heading alone, as row 0, which RowCount() includes. Persons
    // therefore start at row 1, and AggiornaLayout adds their rows.
    for (int g = 0; g < gcNumeroGriglie; ++g)
        Cariche[g] = {QLatin1String(SezioniCariche[g]), {{QStringLiteral("Informazioni"), QStringLiteral("Codice fiscale")}}};
    AggiornaLayout();
}

QString TDatiSocieta::CaptionAzioniQuote() const {
    // Type 0 is the S.p.A., whose capital is in shares; the other types have quotas.
    return TipoSocieta == 0 ? QStringLiteral("Azioni") : QStringLiteral("Quote");
}

QString TDatiSocieta::CaptionAmm1() const {
    return TipoAmministrazione == 1 ? QStringLiteral("Presidente del consiglio di amministrazione")
                                    : QString::fromUtf8(TipiAmministrazione[qBound(0, TipoAmministrazione, 2)]);
}

QString TDatiSocieta::CaptionControlloContabile() const {
    // 0 (the board of auditors) and -1 (no choice) both get the general title.
    return ControlloContabile == 1 || ControlloContabile == 2 ? QString::fromUtf8(TipiControllo[ControlloContabile])
                                                              : QStringLiteral("Controllo Contabile");
}

void TDatiSocieta::AggiornaLayout() {
    // Picks the column of RigheCariche: 0 without a board, 1 for a board in an S.p.A., 2 for a
    // board in another form. For the advisers this gives 0, 10 and 10 persons, so 1 or 11 rows
    // with the heading.
    const int Colonna = TipoAmministrazione != 1 ? 0 : TipoSocieta == 0 ? 1 : 2;
    for (int g = 0; g < gcNumeroGriglie; ++g) {
        auto& Righe = Cariche[g].Righe;
        const int Voluto = RigheCariche[g][Colonna] + 1;
        // Rows are taken from the end together with what they contain, and rows added later are
        // blank: a person cut off by a change of type does not come back with the old type.
        while (Righe.size() > Voluto)
            Righe.removeLast();
        while (Righe.size() < Voluto)
            Righe.append(QPair<QString, QString>());
    }
}

void TDatiSocieta::CambiaTipoAmministrazione(int Tipo) {
    TipoAmministrazione = qBound(0, Tipo, 2);
    // Only a board has delegates and advisers. Their rows are emptied, then AggiornaLayout removes
    // them; returning to type 1 gives blank ones.
    if (TipoAmministrazione != 1)
        for (TGrigliaCariche g : {gcDelegato, gcConsiglieri})
            for (int r = 1; r < Cariche[g].RowCount(); ++r)
                Cariche[g].Righe[r] = {};
    AggiornaLayout();
}

void TDatiSocieta::CambiaTipoSocieta(int Tipo) {
    // With a board, leaving type 0 reduces the delegates from five to one, and the first is the
    // one kept.
    TipoSocieta = qBound(0, Tipo, 3);
    AggiornaLayout();
}

void TDatiSocieta::CambiaControlloContabile(int Tipo) {
    // Anything but 0, 1 or 2 becomes -1, no choice, instead of being moved to a bound as the other
    // two types are.
    ControlloContabile = Tipo >= 0 && Tipo <= 2 ? Tipo : -1;
    AggiornaLayout();
}

QString TDatiSocieta::ChiaveCella(int Colonna, int Riga) {
    // Column 1, row 3 gives "C1*R3*", which the file holds after a prefix, as in "CF*C1*R3*".
    // Reading and writing both build their keys here, so a change would lose the cells of files
    // already saved.
    return u'C' + QString::number(Colonna) + QStringLiteral("*R") + QString::number(Riga) + u'*';
}

QString TDatiSocieta::NomeFileSocieta() const {
    // Keyed by the checked code: two companies never share a file, and the name cannot leave the
    // folder.
    return PrgConf.Dirs.Extra + CF + QStringLiteral(".soc");
}

bool TDatiSocieta::ValidaCodiceSocieta() {
    // Saving is switched off first and on again only at the end, so each early return leaves it
    // off.
    SalvaAbilitato = false;
    const QString Codice = CF.trimmed().toUpper();
    if (Codice.isEmpty())
        return false;
    if (Codice.size() == 16 && !IsAllDigits(Codice)) {
        // A person's code checked as a VAT number would be refused for a cause it does not have.
        ViewMessaggio({QStringLiteral("Codice fiscale ") + Codice + QStringLiteral(": è il codice di una persona."),
                       QStringLiteral("Una società si indica con la sua partita IVA, di 11 cifre.")},
                      {}, mtWarning);
        return false;
    }
    if (!ControllaPartitaIva(Codice, false))
        return false;
    // The trimmed, upper-case code has to be stored before the file is touched, because
    // NomeFileSocieta builds the path from CF.
    CF = Codice;
    bool Trovata = false;
    const TAUdati Scheda = LeggiAnagraficaUnica(Codice, Trovata);
    if (Trovata) {
        Denominazione = Scheda.Cognome_denominazione;
        SedeLegale = Scheda.Comune_sede_Legale + QStringLiteral(" - ") + Scheda.Ind_sede_Legale;
    }
    // A name made only of points and blanks counts as missing. When the registry has no card, the
    // name already in the field is the one tested.
    if (QString(Denominazione).remove(u'.').trimmed().isEmpty())
        return false;
    SalvaAbilitato = true;
    // The bytes are remembered before the file is loaded. If another workstation saves between the
    // two reads, the next save finds a difference and is refused; in the reverse order it could
    // overwrite data never shown here.
    FLetto = ContenutoFile(NomeFileSocieta());
    CaricaFileSocieta(NomeFileSocieta());
    return true;
}

bool TDatiSocieta::DigitaCodice(const QString& Testo, bool CampoLasciato) {
    CF = Testo;
    const QString Codice = Testo.trimmed().toUpper();
    // A code already checked is not checked again: that would reload the file over what the user
    // has typed since, or repeat the same warning.
    if (Codice == FCodiceControllato)
        return SalvaAbilitato;
    // While the field is being typed in, an incomplete code is no error. It only switches saving
    // off, and the full check waits for 11 valid digits or for the user to leave the field.
    if (!CampoLasciato && (Codice.size() != 11 || !ControllaPartitaIva(Codice, true))) {
        SalvaAbilitato = false;
        return false;
    }
    // Recorded before the check and whatever its outcome, so a refused code is not announced
    // twice.
    FCodiceControllato = Codice;
    return ValidaCodiceSocieta();
}

void TDatiSocieta::CaricaFileSocieta(const QString& NomeFile) {
    // Keeps a second load from starting while one is in progress, for instance from events handled
    // while the message below is open.
    if (FFileInLettura)
        return;
    FFileInLettura = true;
    TIniFile Ini;
    const QFileInfo Info(NomeFile);
    // A file that is too large leaves Ini empty, so after the message the fields get the same
    // defaults as with a missing file.
    if (Info.size() > MassimoFileSocieta)
        ViewMessaggio({QStringLiteral("File società non valido: ") + NomeFile,
                       QStringLiteral("Il file è troppo grande: i dati non sono stati letti.")},
                      {}, mtInformation);
    else
        Ini.CaricaDaFile(NomeFile); // a missing file reads as empty: every default applies
    // The code in the file counts only when none has been given; otherwise the one that was
    // checked stays.
    if (CF.isEmpty())
        CF = Campo(Ini, "GENERALE", "CF", 11);
    SedeRea = Campo(Ini, "REA", "SEDE", 2);
    NumeroRea = Campo(Ini, "REA", "NUMERO", 16);
    RegImprese = Campo(Ini, "REGISTRO IMPRESE", "IMPRESE", 5);
    RegImpreseNumero = Campo(Ini, "REGISTRO IMPRESE", "NUMERO", 16);
    TipoSocieta = Indice(Ini, "TIPO AZIENDA", 0, 0, 3);
    Unipersonale = Ini.ReadBool(QStringLiteral("TIPO AZIENDA"), QStringLiteral("UNIPERSONALE"), false);
    Governance = Data(Ini, "TIPO AZIENDA", "GOVERNANCE", DataVuota());
    for (int r = 1; r < RigheAzioni(); ++r)
        for (int c = 1; c < ColonneAzioni; ++c)
            Azioni[r][c] = Ini.ReadString(QStringLiteral("AZIONI"), QStringLiteral("AZIONI*") + ChiaveCella(c, r))
                               .trimmed()
                               .left(30);
    // A file without this value reads as a board, type 1, while the type of company falls back to
    // 0.
    TipoAmministrazione = Indice(Ini, "TIPO AMMINISTRAZIONE", 1, 0, 2);
    ScadenzaAmministrazione = Data(Ini, "TIPO AMMINISTRAZIONE", "SCADENZA", DataVuota());
    for (int g = 0; g < gcNumeroGriglie; ++g)
        LeggiGrigliaCariche(Ini, TGrigliaCariche(g));
    ScadenzaCollegio = Data(Ini, "PRESIDENTE CS", "SCADENZA", DataVuota());
    ControlloContabile = Indice(Ini, "CONTROLLO CONTABILE", -1, -1, 2);
    // The default here is an empty text, not DataVuota() as for the other dates.
    ScadenzaControllo = Data(Ini, "CONTROLLO CONTABILE", "SCADENZA", QString());
    // The grids were read with the row counts of the file. Now that both types are known they are
    // brought to the layout: rows in excess are dropped, missing ones added blank.
    AggiornaLayout();
    // The file holds the codes of the persons but not their names, which are taken from the
    // registry again at each load. It comes after the layout, so dropped rows are not looked up.
    AggiornaNomiCariche();
    CFBloccato = true;
    FFileInLettura = false;
}

void TDatiSocieta::LeggiGrigliaCariche(const TIniFile& Ini, TGrigliaCariche Griglia) {
    TGriglia& g = Cariche[Griglia];
    // ROWCOUNT includes the heading: 4 means three persons. The bounds are 1 and 11, so a damaged
    // count cannot add more than ten rows.
    const int Righe = qBound(1, Ini.ReadInteger(g.Sezione, QStringLiteral("ROWCOUNT"), 1), MassimoRigheCariche + 1);
    // Keeps the heading and discards the rows of whatever was loaded before.
    g.Righe.resize(1);
    for (int r = 1; r < Righe; ++r)
        g.Righe.append({QString(), Ini.ReadString(g.Sezione, QStringLiteral("CF*") + ChiaveCella(1, r))
                                       .trimmed()
                                       .left(16)
                                       .toUpper()});
}

void TDatiSocieta::ScriviGrigliaCariche(TIniFile& Ini, TGrigliaCariche Griglia) const {
    const TGriglia& g = Cariche[Griglia];
    // Blank rows are counted and written too, so each code returns to the row it had.
    Ini.WriteInteger(g.Sezione, QStringLiteral("ROWCOUNT"), g.RowCount());
    for (int r = 1; r < g.RowCount(); ++r)
        Ini.WriteString(g.Sezione, QStringLiteral("CF*") + ChiaveCella(1, r), g.Righe[r].second);
}

bool TDatiSocieta::SalvaFileSocieta() {
    // Only a checked code names a file: nothing read from outside reaches the path.
    if (!SalvaAbilitato || CF.size() != 11 || !IsAllDigits(CF))
        return false;
    // The file is built from nothing out of the fields, not by updating the old one: a key that is
    // not written here is gone after the save. Each new field therefore needs its line here and
    // its counterpart in CaricaFileSocieta.
    TIniFile Ini;
    Ini.WriteString(QStringLiteral("GENERALE"), QStringLiteral("DATA UPDATE"), FormatoDataOra(Adesso()));
    Ini.WriteString(QStringLiteral("GENERALE"), QStringLiteral("CF"), CF);
    Ini.WriteString(QStringLiteral("REA"), QStringLiteral("SEDE"), SedeRea);
    Ini.WriteString(QStringLiteral("REA"), QStringLiteral("NUMERO"), NumeroRea);
    Ini.WriteString(QStringLiteral("REGISTRO IMPRESE"), QStringLiteral("IMPRESE"), RegImprese);
    Ini.WriteString(QStringLiteral("REGISTRO IMPRESE"), QStringLiteral("NUMERO"), RegImpreseNumero);
    Ini.WriteInteger(QStringLiteral("TIPO AZIENDA"), QStringLiteral("TIPO"), TipoSocieta);
    Ini.WriteInteger(QStringLiteral("TIPO AZIENDA"), QStringLiteral("UNIPERSONALE"), Unipersonale ? 1 : 0);
    Ini.WriteString(QStringLiteral("TIPO AZIENDA"), QStringLiteral("GOVERNANCE"), Governance);
    // Same bounds and keys as the loop that reads the cells; the two have to change together.
    for (int r = 1; r < RigheAzioni(); ++r)
        for (int c = 1; c < ColonneAzioni; ++c)
            Ini.WriteString(QStringLiteral("AZIONI"), QStringLiteral("AZIONI*") + ChiaveCella(c, r), Azioni[r][c]);
    Ini.WriteInteger(QStringLiteral("TIPO AMMINISTRAZIONE"), QStringLiteral("TIPO"), TipoAmministrazione);
    Ini.WriteString(QStringLiteral("TIPO AMMINISTRAZIONE"), QStringLiteral("SCADENZA"), ScadenzaAmministrazione);
    for (TGrigliaCariche g : {gcPresidente, gcDelegato, gcConsiglieri, gcPresidenteCollegio})
        ScriviGrigliaCariche(Ini, g);
    Ini.WriteString(QStringLiteral("PRESIDENTE CS"), QStringLiteral("SCADENZA"), ScadenzaCollegio);
    for (TGrigliaCariche g : {gcSindaciEffettivi, gcSindaciSupplenti, gcControlloContabile})
        ScriviGrigliaCariche(Ini, g);
    Ini.WriteInteger(QStringLiteral("CONTROLLO CONTABILE"), QStringLiteral("TIPO"), ControlloContabile);
    Ini.WriteString(QStringLiteral("CONTROLLO CONTABILE"), QStringLiteral("SCADENZA"), ScadenzaControllo);

    // Two workstations saving the same company follow each other; the file is replaced whole, and
    // only as this window read it: never over what another workstation saved meanwhile.
    const QString Chiave = QStringLiteral("SOC_") + CF;
    if (!StartLock(Chiave, ltKey, QStringLiteral("Salvataggio dati società: ") + CF, true))
        return false;
    const QString NomeFile = NomeFileSocieta();
    // Compared while the lock is held, so that no workstation using the same lock can save between
    // this check and the write.
    const bool Cambiato = ContenutoFile(NomeFile) != FLetto;
    const bool Ok = !Cambiato && QDir().mkpath(QFileInfo(NomeFile).absolutePath()) && Ini.SalvaSuFile(NomeFile);
    // The bytes just written become the new reference. Without this, the next save from this
    // window would take its own file for another workstation's and be refused.
    if (Ok)
        FLetto = ContenutoFile(NomeFile);
    // Released before the messages, so that nobody has to wait until the user closes them.
    EndLock(Chiave, ltKey);
    // Tested before Ok, which is false in this case as well: nothing was written, but not because
    // of a disk error.
    if (Cambiato)
        ViewMessaggio({QStringLiteral("I dati della società non sono stati salvati."),
                       QStringLiteral("Dopo la loro lettura, un'altra postazione li ha salvati: salvarli ora "
                                      "cancellerebbe quello che ha scritto."),
                       QStringLiteral("I valori digitati restano nella finestra.")},
                      {}, mtWarning);
    else if (!Ok)
        ViewMessaggio({QStringLiteral("Impossibile scrivere il file: ") + NomeFile}, {}, mtError);
    return Ok;
}

std::optional<QByteArray> TDatiSocieta::ContenutoFile(const QString& NomeFile) {
    QFile f(NomeFile);
    if (!f.exists())
        return std::nullopt;
    // A file that cannot be read matches no content read before.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TDatiSocieta::CalcolaTotaliAzioni() {
    // An S.p.A. adds up all the rows above the total; the other forms have their quotas in row 1
    // alone.
    const int UltimaRiga = TipoSocieta == 0 ? RigaTotale - 1 : 1;
    std::array<double, ColonneAzioni> Somme{};
    for (int r = 1; r <= UltimaRiga; ++r) {
        const double Numero = NumeroAzioni(Azioni[r][1]);
        const double Nominale = NumeroAzioni(Azioni[r][2]);
        // The amount is written first and then read back by the loop below, so the total adds the
        // rounded figures that the grid shows. With 1000 at 5.00 and 200 at 10.00 the rows give
        // 5000.00 and 2000.00, and the total 7000.00.
        Azioni[r][3] = TestoAzioni(Numero * Nominale);
        for (int c = 1; c < ColonneAzioni; ++c)
            Somme[c] += NumeroAzioni(Azioni[r][c]);
    }
    for (int c = 1; c < ColonneAzioni; ++c)
        Azioni[RigaTotale][c] = TestoAzioni(Somme[c]);
}

bool TDatiSocieta::DigitaAzioni(int Riga, int Colonna, const QString& Testo) {
    double Valore = 0;
    // The cell changes only if the text is a number; otherwise the message names its row and
    // column. Riga and Colonna are not checked, so they have to be those of a data cell.
    if (!LeggiImportoDigitato(Testo, Valore)) {
        const QString NomeRiga = Azioni[Riga][0].isEmpty() ? QString::number(Riga)
                                                             : QStringLiteral("\"") + Azioni[Riga][0] + u'"';
        ViewMessaggio({QStringLiteral("Riga ") + NomeRiga + QStringLiteral(", colonna \"") + Azioni[0][Colonna] +
                           QStringLiteral("\": \"") + Testo.trimmed() +
                           QStringLiteral("\" non è un numero. La cella resta com'era."),
                       FormaImportoDigitato()},
                      {}, mtWarning);
        return false;
    }
    // A blank text empties the cell instead of writing 0.00. The totals are not updated here: that
    // is left to CalcolaTotaliAzioni.
    Azioni[Riga][Colonna] = Testo.trimmed().isEmpty() ? QString() : TestoAzioni(Valore);
    return true;
}

QString TDatiSocieta::AzioniMostrate(int Riga, int Colonna) const {
    const QString& Cella = Azioni[Riga][Colonna];
    // Headings, labels and blank cells are shown as they are. Only the text returned has the
    // thousands and the decimal comma; the stored cell keeps the form that NumeroAzioni can read.
    if (Riga == 0 || Colonna == 0 || Cella.trimmed().isEmpty())
        return Cella;
    return FormatThousands(QString::number(NumeroAzioni(Cella), 'f', 2).replace(u'.', u','));
}

void TDatiSocieta::AggiornaNomeCarica(TGrigliaCariche Griglia, const QString& Codice, int Riga) {
    auto& Righe = Cariche[Griglia].Righe;
    // Row 0 is the heading and must not receive a person.
    if (Riga < 1 || Riga >= Righe.size())
        return;
    // The code is stored whether or not the registry knows it; an unknown one leaves the name in
    // the row as it is.
    Righe[Riga].second = Codice;
    if (Codice.trimmed().isEmpty()) {
        Righe[Riga].first.clear();
        return;
    }
    bool Trovata = false;
    const TAUdati Scheda = LeggiAnagraficaUnica(Codice.trimmed(), Trovata);
    if (Trovata)
        Righe[Riga].first = QString(Scheda.Cognome_denominazione + u' ' + Scheda.Nome).trimmed();
}

void TDatiSocieta::AggiornaNomiCariche() {
    for (int g = 0; g < gcNumeroGriglie; ++g)
        for (int r = 1; r < Cariche[g].RowCount(); ++r)
            AggiornaNomeCarica(TGrigliaCariche(g), Cariche[g].Righe[r].second, r);
}

QList<QPair<QString, QString>> TDatiSocieta::Marcatori() const {
    // A row the present layout does not have gives an empty name, so its marker disappears from
    // the document instead of being printed.
    const auto Nome = [this](TGrigliaCariche g, int Riga) {
        return Riga < Cariche[g].RowCount() ? Cariche[g].Righe[Riga].first : QString();
    };
    // [DEN] has to stay first: Genera takes the first pair as the only marker for headers and page
    // styles.
    QList<QPair<QString, QString>> m = {
        {QStringLiteral("[DEN]"), Denominazione},
        {QStringLiteral("[RI-1]"), RegImprese},
        {QStringLiteral("[RI-2]"), RegImpreseNumero},
        {QStringLiteral("[REA-1]"), SedeRea},
        {QStringLiteral("[REA-2]"), NumeroRea},
        {QStringLiteral("[CF]"), CF},
        {QStringLiteral("[LEGALE]"), SedeLegale},
        {QStringLiteral("[TIPOAMM]"), QString::fromUtf8(TipiAmministrazione[qBound(0, TipoAmministrazione, 2)])},
        {QStringLiteral("[az/qu]"), CaptionAzioniQuote()},
        {QStringLiteral("[CARICA-AM1]"), CaptionAmm1()},
        {QStringLiteral("[CARICA-AM2]"), QStringLiteral("Consigliere delegato")},
        {QStringLiteral("[CARICA-AM3]"), QStringLiteral("Consigliere")},
        {QStringLiteral("[CARICA-CK1]"), QStringLiteral("Presidente Collegio Sindacale")},
        {QStringLiteral("[CARICA-CK2]"), QStringLiteral("Sindaci Effettivi")},
        {QStringLiteral("[CARICA-CK3]"), QStringLiteral("Sindaci Supplenti")},
        {QStringLiteral("[CAPSOC]"), Azioni[RigaTotale][3]},
        {QStringLiteral("[AM1-1]"), Nome(gcPresidente, 1)},
    };
    // Runs past the rows of the grid on purpose of the markers: with five delegates, [AM2-6] to
    // [AM2-9] are still in the list and are replaced with nothing.
    for (int r = 1; r <= 9; ++r)
        m.append({QStringLiteral("[AM2-%1]").arg(r), Nome(gcDelegato, r)});
    for (int r = 1; r <= 9; ++r)
        m.append({QStringLiteral("[AM3-%1]").arg(r), Nome(gcConsiglieri, r)});
    m.append({QStringLiteral("[CK1-1]"), Nome(gcPresidenteCollegio, 1)});
    for (int r = 1; r <= 5; ++r)
        m.append({QStringLiteral("[CK2-%1]").arg(r), Nome(gcSindaciEffettivi, r)});
    for (int r = 1; r <= 2; ++r)
        m.append({QStringLiteral("[CK3-%1]").arg(r), Nome(gcSindaciSupplenti, r)});
    m.append({QStringLiteral("[CK4-1]"), Nome(gcControlloContabile, 1)});
    return m;
}

QString TDatiSocieta::Genera(int Numero) const {
    const TAttesaAperta Finestra(Attesa);
    const TModelloDocumento* Modello = nullptr;
    for (const TModelloDocumento& m : ModelliDocumento())
        if (m.Numero == Numero)
            Modello = &m;
    // An unknown number gives an empty path, the same result as for each failure further down.
    if (!Modello)
        return {};
    const QString Radice = PrgConf.Dirs.Extra + Modello->Master;
    QString Master;
    // With both formats in the folder the .docx is used, because the loop stops at the first one
    // found.
    for (const char* Estensione : {".docx", ".odt"})
        if (QFileInfo::exists(Radice + QLatin1String(Estensione))) {
            Master = Radice + QLatin1String(Estensione);
            break;
        }
    // The old binary .doc is not a zip archive of XML parts, so its markers cannot be replaced
    // this way. It is mentioned only when neither usable format exists; if there is no master at
    // all, the error below is raised.
    if (Master.isEmpty() && QFileInfo::exists(Radice + QStringLiteral(".doc"))) {
        ViewMessaggio({QStringLiteral("Formato del master non supportato: ") + Radice + QStringLiteral(".doc")}, {},
                      mtInformation);
        return {};
    }
    try {
        // Raised inside the try, so a missing master is reported by the same handler as a damaged
        // one.
        if (Master.isEmpty())
            throw Exception(QStringLiteral("Master non trovato: ") + Radice + QStringLiteral(".docx"));
        TLetturaZip Archivio;
        QString Errore;
        if (!Archivio.Apri(Master, Errore))
            throw Exception(QStringLiteral("Master non valido: ") + Master + QStringLiteral(" (") + Errore + u')');
        // The main text gets every marker; headers and page styles the company name only.
        const bool Docx = Master.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive);
        const QList<QPair<QString, QString>> Tutti = Marcatori();
        const QList<QPair<QString, QString>> Intestazione = {Tutti.first()};
        QMap<QString, QByteArray> Parti;
        for (const QString& Voce : Archivio.Voci()) {
            const bool Principale = Voce == (Docx ? QLatin1String("word/document.xml") : QLatin1String("content.xml"));
            const bool Testata = Docx ? Voce.startsWith(QLatin1String("word/header")) && Voce.endsWith(QLatin1String(".xml"))
                                      : Voce == QLatin1String("styles.xml");
            if (!Principale && !Testata)
                continue;
            QByteArray Dati;
            // The size limit holds for each part read, and one part that fails stops the whole
            // document rather than leaving it half filled.
            if (!Archivio.Leggi(Voce, MassimoParteMaster, Dati, Errore))
                throw Exception(Errore);
            Parti.insert(Voce, Sostituisci(Dati, Principale ? Tutti : Intestazione));
        }
        // An archive can be a valid zip without being a text document; without this test the
        // result would be a copy with no data in it.
        if (!Parti.contains(Docx ? QStringLiteral("word/document.xml") : QStringLiteral("content.xml")))
            throw Exception(QStringLiteral("Master non valido: ") + Master);
        // The name is made of the code, the master's name and its extension, with nothing that
        // changes from one run to the next: the same company and model give the same path again.
        const QString Documento = PrgConf.Dirs.Documenti + CF + Modello->Master + u'.' + QFileInfo(Master).suffix();
        QDir().mkpath(QFileInfo(Documento).absolutePath());
        // Parti holds only the parts with replaced markers; the rest of the archive is taken from
        // the master.
        if (!CopiaZipSostituendoVoci(Master, Documento, Parti, Errore))
            throw Exception(Errore);
        return Documento;
    } catch (const Exception&) {
        // The exception ends here: the user is told and the caller sees only the empty path.
        SegnalaEccezioneParametri(QStringLiteral("generawordpage"), {});
        return {};
    }
}

void ApriDatiSocieta() {
    try {
        TFormInfoSocieta Finestra(MainForm);
        Risponditore().EseguiFinestra(Finestra);
    } catch (const EAbort&) {
        // An abort goes on to the caller without a message, so this handler has to come before the
        // general one, which reports whatever it catches and goes no further.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriDatiSocieta"), {});
    }
}
