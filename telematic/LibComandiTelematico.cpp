#include "telematic/LibComandiTelematico.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibStatoCompilazione.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibEsecuzioneControlli.h"
#include "telematic/LibFornituraRegistrata.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibPreparazioneFornitura.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibUnisciTelematici.h"
#include "telematic/MakeZOV_2025.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString TabellaVerificate = QStringLiteral("#tempupf");

// The run that the batch runner's step writes into (one at a time).
TEsecuzioneFornitura* FornituraCorrente = nullptr;

void ErroreComandi(const QStringList& Righe) {
    ViewMessaggio(Righe, QStringLiteral("Errore"), mtError);
}

// A command's failure that escaped its phases, reported under the command's name.
bool ConEccezioni(const QString& Comando, const std::function<bool()>& Corpo) {
    try {
        return Corpo();
    } catch (...) {
        SegnalaEccezione(Comando);
        return false;
    }
}

// The verified returns (frontispiece key20 = "X") into "#tempupf"; their number, -1 when the
// table could not be made.
int SelezionaVerificate() {
    const QString Frontespizio = GetNomeTabellaDaIdRes(IdResFrontespizio, 0);
    if (Frontespizio.isEmpty())
        return -1;
    const QString Selezione = QStringLiteral("select key1 ") + SQLFrom(Frontespizio) +
                              SQLWhere(SQLConfrontoStr(QStringLiteral("key20"), 0, QStringLiteral("X")));
    {
        const TQueryAperta Struttura(EseguiQuery(Selezione + QStringLiteral(" and 1 = 0")));
        if (!Struttura || !CreaTabellaTempDaDataSet(Struttura, TabellaVerificate, batCopy, true))
            return -1;
    }
    if (!EseguiSQL(QStringLiteral("insert into ") + TabellaVerificate + QStringLiteral(" (key1) ") + Selezione))
        return -1;
    const TQueryAperta Conta(EseguiQuery(QStringLiteral("select count(*) as numero from ") + TabellaVerificate));
    return Conta && !Conta->IsEmpty() ? GetValoreCampo(Conta, QStringLiteral("numero"), 0).toInt() : -1;
}

// The file the run was to produce goes when the run does not reach its end.
void EliminaFornitura(const QString& NomeFile) {
    if (!NomeFile.isEmpty())
        QFile::remove(NomeFile);
}

// The control run of a registered supply, its verdict in the register.
void Controlla(const TEsecuzioneFornitura& f, const QString& NomeFile) {
    f.MostraEscluse();
    switch (EseguiControlliTelematici(NomeFile, PrgConf.AppInfo.SiglaTel)) {
    case 0:
        MemorizzaDataControlloNelRegistroTelematici(NomeFile, StatoPresenzaErrori);
        break;
    case 1:
        FileControllatoProntoInvio(NomeFile, ControlliTelematiciAttivi());
        break;
    default:
        break;
    }
}

// The last word of a supply run: the file made and the folder it is in, which a checked file
// has been moved to.
void FornituraGenerata(const QString& NomeFile) {
    const QString Controllato = PrgConf.Dirs.Telematici + QFileInfo(NomeFile).fileName();
    const QFileInfo File(QFileInfo::exists(NomeFile) || !QFileInfo::exists(Controllato) ? NomeFile : Controllato);
    ViewMessaggio({QStringLiteral("Generazione del file telematico terminata."),
                   QStringLiteral("File: ") + File.fileName(),
                   QStringLiteral("Cartella: ") + QDir::toNativeSeparators(File.absolutePath())},
                  {}, mtInformation);
}

// Commands 304 and 306.
bool ComandoFornitura(bool SoloRW) {
    // Said before anything is asked or created: the file could not be sent without it.
    if (const QString Errore = ErrorePartitaIvaProduttore(); !Errore.isEmpty()) {
        ErroreComandi({QStringLiteral("Generazione del file telematico non eseguita:"), Errore});
        return false;
    }
    if (!IntermediarioAttivo().Presente())
        SelezionaIntermediario();
    if (!IntermediarioAttivo().Presente())
        return true;
    // Nothing to send has been said, with the rule that left the returns out; a failed read too.
    if (const int selezionate = SelezionaDichiarazioniIntermediario(QStringLiteral("key1,cognome,nome"));
        selezionate <= 0)
        return selezionate == 0;
    QString NomeFile;
    bool Sostituisci = false;
    NomeFileTelematico(true, QStringLiteral("ZOV"), NomeFile, Sostituisci);
    if (NomeFile.isEmpty())
        return true;
    // The name is only taken by the whole file, once registered: a run that fails never made it.
    TEsecuzioneFornitura f(NomeFile, SoloRW);
    if (!f.Inizia(false) || !f.ScriviDichiarazioni(TabellaSelezione) || !f.Concludi() ||
        !RegistraENomina(f.Completo(), NomeFile, Sostituisci ? TFileIntero::Sostituisce : TFileIntero::SoloSeLibero,
                         f.Chiavi()))
        return false;
    Controlla(f, NomeFile);
    FornituraGenerata(NomeFile);
    return true;
}

} // namespace

TEsecuzioneFornitura::TEsecuzioneFornitura(QString NomeFinale, bool SoloRW)
    : FNomeFinale(std::move(NomeFinale)), FSoloRW(SoloRW),
      FCartella(QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("fornitura-XXXXXX"))) {}

TEsecuzioneFornitura::~TEsecuzioneFornitura() {
    if (FornituraCorrente == this)
        FornituraCorrente = nullptr;
    if (ScrittoreCorrente() == FScrittore.get())
        ImpostaScrittoreCorrente(nullptr);
}

bool TEsecuzioneFornitura::Inizia(bool RecordAFittizio) {
    if (!FCartella.isValid()) {
        ErroreComandi({QStringLiteral("Impossibile creare la cartella di lavoro del file telematico in ") +
                           PrgConf.Dirs.Temp,
                       FCartella.errorString()});
        return false;
    }
    try {
        FScrittore = std::make_unique<MakeZOV_2025>(FCartella.filePath(QStringLiteral("REDTMP")), TELEMATICO);
    } catch (const EFornituraTelematica& e) {
        ErroreComandi({QStringLiteral("Generazione del file telematico non eseguita:"), e.Message()});
        return false;
    }
    if (RecordAFittizio) {
        FScrittore->ScrivoRecordA_Fittizio(PrgConf.AppInfo.SiglaTel);
    } else if (!FScrittore->ScrivoRecordA(PrgConf.AppInfo.SiglaTel, LIGHT)) {
        ErroreComandi(
            {QStringLiteral("Generazione del file telematico non eseguita:"), FScrittore->Errore()});
        return false;
    }
    if (!FScrittore->Avvisi().isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Record di testa (A):")} + FScrittore->Avvisi(),
                      QStringLiteral("Attenzione"), mtWarning);
    FAvvisiRecordA = FScrittore->Avvisi().size();
    FScrittore->StringaElaborazione.clear();
    ImpostaScrittoreCorrente(FScrittore.get());
    return true;
}

int TEsecuzioneFornitura::Dichiarazione(const QString& Key) {
    const QString Chiave = PrgConf.CurrDich.CodFiscEsteso.isEmpty() ? Key : PrgConf.CurrDich.CodFiscEsteso;
    const QString Persona = Chiave.section(u'_', 0, 0).toUpper();
    if (const auto it = FPersone.constFind(Persona); it != FPersone.cend()) {
        FEscluse << Chiave + QStringLiteral(": già nella fornitura con la dichiarazione ") + *it;
        return 0;
    }
    const int Esito = FSoloRW ? GeneraTelematicoupf_solo_rw(Key, false, false) : GeneraTelematicoupf(Key, false, false);
    if (Esito < 0)
        return -1;
    if (Esito > 0) {
        const QString& Causa = FScrittore->CausaScarto();
        FEscluse << Chiave + QStringLiteral(": ") +
                        (Causa.isEmpty() ? QStringLiteral("Dichiarazione non inserita nella fornitura")
                                         : Causa);
        return 0;
    }
    FPersone.insert(Persona, Chiave);
    FChiavi << Chiave;
    if (FScrittore->FlagBarrati & (1u << ffISA))
        FListaISA << Persona;
    return 0;
}

bool TEsecuzioneFornitura::ScriviDichiarazioni(const QString& Tabella) {
    // The batch takes the returns in key order: the writer reads their rows ahead in that order
    // (without the list, each return alone).
    if (const TQueryAperta Chiavi(EseguiQuery(QStringLiteral("select key1 ") + SQLFrom(Tabella) +
                                              SQLOrderBy({QStringLiteral("key1")})));
        Chiavi) {
        QStringList Previste;
        for (Chiavi->First(); !Chiavi->Eof(); Chiavi->Next())
            Previste << Chiavi->Fields(0)->AsString();
        FScrittore->PrevediDichiarazioni(Previste);
    }
    FornituraCorrente = this;
    // One wait window for the run's returns, opened by the first (once the selection is made) and
    // closed here: one window per return would cost more than most returns' items.
    struct TAttesa {
        bool Propria = false;
        ~TAttesa() {
            if (Propria)
                ChiudiFormAttesa();
        }
    } Attesa;
    const bool Ok = ViewBatchForm(
        [&Attesa](const QString& Key, bool, bool) {
            if (!FornituraCorrente)
                return -1;
            if (!FormAttesa()) {
                MostraFormAttesa(QStringLiteral("elaborazione dati: ") + PrgConf.AppInfo.Titolo);
                Attesa.Propria = true;
            }
            return FornituraCorrente->Dichiarazione(Key);
        },
        true, {}, Tabella, QStringLiteral("key1"), false, QStringLiteral("Selezione"), QString(), false, false, true);
    FornituraCorrente = nullptr;
    if (!Ok || FScrittore->Fallita()) {
        if (FScrittore->Fallita())
            ErroreComandi(
                {QStringLiteral("Generazione del file telematico interrotta:"), FScrittore->Errore()});
        return false;
    }
    return true;
}

bool TEsecuzioneFornitura::ScriviDichiarazioneCorrente() {
    return Dichiarazione(PrgConf.CurrDich.CodFiscEsteso) >= 0 && !FScrittore->Fallita();
}

bool TEsecuzioneFornitura::Concludi() {
    const bool Scritta = FScrittore->Dealloca(true);
    const QString Causa = FScrittore->Errore();
    FAvvisi = FScrittore->Avvisi().mid(FAvvisiRecordA);
    ImpostaScrittoreCorrente(nullptr);
    FScrittore.reset();
    if (!Scritta) {
        ErroreComandi({QStringLiteral("Generazione del file telematico non eseguita:"), Causa});
        return false;
    }
    // A file of its header and its tail alone would pass as a supply ready to be sent: none is
    // made, and why each return was left out is said with it.
    if (FChiavi.isEmpty()) {
        ErroreComandi(QStringList{QStringLiteral("Generazione del file telematico non eseguita:"),
                                  QStringLiteral("nessuna dichiarazione è stata inserita nella fornitura.")} +
                      (FEscluse.isEmpty() ? QStringList()
                                          : QStringList{QStringLiteral("Dichiarazioni non inserite nella fornitura:")} +
                                                FEscluse));
        return false;
    }
    return generazionetelematico(FCartella.filePath(QStringLiteral("REDTMP")), Completo(), FListaISA,
                                 TFileIntero::Sostituisce);
}

QString TEsecuzioneFornitura::Completo() const {
    return FCartella.filePath(QStringLiteral("COMPLETO"));
}

bool TEsecuzioneFornitura::Nomina() const {
    if (const QString Causa = CopiaFornitura(Completo(), FNomeFinale, TFileIntero::Sostituisce); !Causa.isEmpty()) {
        ErroreComandi({QStringLiteral("Generazione del file telematico non eseguita:"), Causa});
        return false;
    }
    return true;
}

void TEsecuzioneFornitura::MostraEscluse() const {
    if (!FEscluse.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Dichiarazioni non inserite nella fornitura:")} + FEscluse,
                      QStringLiteral("Attenzione"), mtWarning);
    if (!FAvvisi.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Avvisi sulle dichiarazioni inserite:")} + FAvvisi,
                      QStringLiteral("Attenzione"), mtWarning);
}

namespace {

// The register's table of the returns of the files; empty, after saying so, when it is missing.
QString TabellaDichiarazioniRegistro() {
    const QString Tabella = GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni, 0);
    if (!Tabella.isEmpty() && UniDB && UniDB->EsisteTabella(Tabella, false))
        return Tabella;
    ErroreComandi({QStringLiteral("Registro telematici non disponibile:"),
                   QStringLiteral("tabella delle dichiarazioni dei file mancante")});
    return {};
}

bool EliminaDichiarazioni(const QString& Tabella, const QString& Nome) {
    return EseguiSQL(QStringLiteral("delete ") + SQLFrom(Tabella) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Nome)));
}

} // namespace

bool MemorizzaDichiarazioniRegistro(const QString& NomeFile, const QStringList& Chiavi) {
    const QString Tabella = TabellaDichiarazioniRegistro();
    if (Tabella.isEmpty())
        return false;
    // The rows of the file's returns are written only while no other workstation holds one of
    // them; those of an earlier file of the same name go with it.
    const TScritturaDichiarazioni scrittura(Chiavi);
    if (!scrittura.Concessa()) {
        ErroreComandi(QStringList{QStringLiteral("Registro telematici non aggiornato:")} + scrittura.Rifiuto());
        return false;
    }
    const QString Nome = QFileInfo(NomeFile).fileName();
    return UniDB->InTransazione([&] {
        if (!EliminaDichiarazioni(Tabella, Nome))
            return false;
        for (const QString& c : Chiavi)
            if (!EseguiSQL(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (key1, key2, codfisc) values (") +
                           Letterale(Nome) + u',' + Letterale(c) + u',' + Letterale(c.section(u'_', 0, 0)) + u')'))
                return false;
        return true;
    });
}

bool EliminaDichiarazioniRegistro(const QString& NomeFile) {
    const QString Tabella = TabellaDichiarazioniRegistro();
    return !Tabella.isEmpty() && EliminaDichiarazioni(Tabella, QFileInfo(NomeFile).fileName());
}

bool createlematicoupf() {
    return ConEccezioni(QStringLiteral("createlematicoupf"), [] { return ComandoFornitura(false); });
}

bool createlematicoupf_solo_rw() {
    return ConEccezioni(QStringLiteral("createlematicoupf_solo_rw"), [] { return ComandoFornitura(true); });
}

bool createlematicoDV() {
    return ConEccezioni(QStringLiteral("createlematicoDV"), [] {
        SelezionaPrimoIntermediario();
        const QString NomeFile = PrgConf.Dirs.Porting + PrgConf.AppInfo.SiglaTel + QStringLiteral("2025");
        if (SelezionaVerificate() < 0)
            return false;
        TEsecuzioneFornitura f(NomeFile, false);
        if (!f.Inizia(false) || !f.ScriviDichiarazioni(TabellaVerificate) || !f.Concludi() || !f.Nomina())
            return false;
        f.MostraEscluse();
        return true;
    });
}

bool verificatramitetelematicoupf() {
    return ConEccezioni(QStringLiteral("verificatramitetelematicoupf"), [] {
        const QString NomeFile = QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("Test"));
        TEsecuzioneFornitura f(NomeFile, false);
        if (!f.Inizia(true) || !f.ScriviDichiarazioneCorrente() || !f.Concludi() || !f.Nomina()) {
            EliminaFornitura(NomeFile);
            return false;
        }
        f.MostraEscluse();
        // The control program shows its own outcome.
        EseguiControlliTelematici(NomeFile, PrgConf.AppInfo.SiglaTel);
        return true;
    });
}
