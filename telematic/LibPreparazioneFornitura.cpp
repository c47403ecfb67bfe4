#include "telematic/LibPreparazioneFornitura.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "program/ColonneFrontespizio.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibRegistroTelematico.h"

#include <QFile>
#include <QFileInfo>
#include <climits>

namespace {

// The conditions of the first Quante rules, all together.
QString CondizioneRegole(const QList<std::pair<QString, QString>>& Regole, int Quante) {
    QString condizione = u'(' + Regole[0].second + u')';
    for (int i = 1; i < Quante; ++i)
        condizione += SQLAnd(Regole[i].second);
    return condizione;
}

// No return is selected: said naming the first rule that leaves every return out, with how many
// returns the rules before it let through, so that the user knows what to mend.
void NessunaDichiarazione(const QString& Tabella, const QList<std::pair<QString, QString>>& Regole) {
    QStringList righe{QStringLiteral("Nessuna dichiarazione trovata.")};
    int prima = -1;
    for (int i = 1; i <= Regole.size(); ++i) {
        const QVariant n = EseguiSQLCount(Tabella, QStringLiteral("key1"), CondizioneRegole(Regole, i), {});
        // A count that could not be read has said why; the rule is then not known.
        if (!n.isValid())
            break;
        if (n.toInt() > 0) {
            prima = n.toInt();
            continue;
        }
        righe << QStringLiteral("Le esclude tutte la regola:") << Regole[i - 1].first.mid(3);
        if (i > 1)
            righe << QStringLiteral("Dichiarazioni che rispettano le regole precedenti: ") +
                         QString::number(prima);
        break;
    }
    ViewMessaggio(righe, QStringLiteral("Attenzione"), mtWarning);
}

} // namespace

TRegolaFornitore RegolaFornitore(const QString& Tipo) {
    if (Tipo == QLatin1String("01") || Tipo == QLatin1String("02"))
        return {QStringLiteral("key1"),
                QStringLiteral(" - il dichiarante deve essere uguale al fornitore (Tipo fornitore 01 - 02)")};
    if (Tipo == QLatin1String("03") || Tipo == QLatin1String("05"))
        return {
            ColonnaIntermediario,
            QStringLiteral(" - l'intermediario deve essere uguale al fornitore (Tipo fornitore 03 - 05)")};
    // A stored "99" is sent as "10" (record A writes it so): it follows the rule of "10".
    if (Tipo == QLatin1String("10") || Tipo == QLatin1String("09") || Tipo == QLatin1String("99"))
        return {
            ColonnaIntermediario,
            QStringLiteral(" - l'intermediario deve essere uguale al fornitore (Tipo fornitore 10 - 09)")};
    return {};
}

int SelezionaDichiarazioniIntermediario(const QString& CampiSelezione) {
    const TIntermediarioAttivo& a = IntermediarioAttivo();
    if (!a.Presente()) {
        ViewMessaggio({QStringLiteral("Nessun intermediario attivo")}, QStringLiteral("Attenzione"), mtError);
        return 0;
    }
    const TRegolaFornitore regola = RegolaFornitore(a.TipoUtente);
    if (regola.Colonna.isEmpty()) {
        ViewMessaggio({QStringLiteral("Tipo fornitore non previsto: ") + a.TipoUtente,
                       QStringLiteral("Nessuna dichiarazione selezionata.")},
                      QStringLiteral("Attenzione"), mtError);
        return 0;
    }
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes, 1);
    if (tabella.isEmpty())
        return -1;
    QStringList colonne;
    for (const QString& c : CampiSelezione.split(u',', Qt::SkipEmptyParts))
        colonne << c.trimmed();
    // The engagement's key5 and the return's intermediary go along where the returns' table has
    // them (this model's has no key5).
    for (const QString& c : {QStringLiteral("key5"), QString(ColonnaIntermediario)})
        if (!colonne.contains(c, Qt::CaseInsensitive) && EsisteCampo(tabella, {c}))
            colonne << c;
    for (const QString& c : colonne)
        if (!NomeIdentificatoreValido(c))
            return -1;

    // The rules, each with the condition it puts on the returns, in the order they are told. A
    // further return of the same person ("<code>_2") is the intermediary's own as well.
    QString fornitore = SQLConfrontoStr(regola.Colonna, 0, a.Key);
    if (regola.Colonna == QLatin1String("key1"))
        fornitore += SQLOr(SQLLike(QStringLiteral("key1"), 0, a.Key + u'_'));
    QList<std::pair<QString, QString>> regole{
        {regola.Spiegazione, fornitore},
        {QStringLiteral(" - la dichiarazione deve essere spuntata come \"Verificata\""),
         SQLConfrontoStr(QStringLiteral("key20"), 0, QStringLiteral("X"))}};
    if (EsisteCampo(tabella, {QStringLiteral("key99")}))
        regole.append(
            {QStringLiteral(" - il campo protocollo ENTRATEL non deve essere compilato"),
             QStringLiteral("key99 is null ") + SQLOr(SQLConfrontoStr(QStringLiteral("key99"), 0, {}))});
    QStringList righe{QStringLiteral("La selezione avviene tramite le seguenti regole:")};
    for (const auto& r : std::as_const(regole))
        righe << r.first;
    ViewMessaggio(righe, QStringLiteral("Informazione"), mtInformation);

    // The rows go from the returns' table into "#Selezione" in one statement on the server: the
    // table is made with the columns the query gives, then filled by it.
    const QString selezione =
        SQLSelect(colonne) + SQLFrom(tabella) + SQLWhere(CondizioneRegole(regole, int(regole.size())));
    {
        const TQueryAperta struttura(EseguiQuery(selezione + QStringLiteral(" and 1 = 0")));
        if (!struttura || !CreaTabellaTempDaDataSet(struttura, TabellaSelezione, batCopy, true))
            return -1;
    }
    if (!EseguiSQL(QStringLiteral("insert into ") + TabellaSelezione + QStringLiteral(" (") +
                   colonne.join(QStringLiteral(", ")) + QStringLiteral(") ") + selezione))
        return -1;
    const TQueryAperta conta(EseguiQuery(QStringLiteral("select count(*) as numero from ") + TabellaSelezione));
    if (!conta || conta->IsEmpty())
        return -1;
    const int selezionate = GetValoreCampo(conta, QStringLiteral("numero"), 0).toInt();
    if (selezionate == 0)
        NessunaDichiarazione(tabella, regole);
    return selezionate;
}

QString PropostaNomeFileTelematico(const QString& Suffisso) {
    const std::optional<int> ultimo = GetUltimoNumeroRegistroTelematici();
    if (!ultimo)
        return {};
    return Oggi().toString(QStringLiteral("ddMM")) + u'_' + QString::number(*ultimo + 1).rightJustified(4, u'0') + u'_' +
           Suffisso + QStringLiteral(".tel");
}

namespace {

// Whether a file already there under the name may be replaced by the new one: asked when there is
// one; true when there is none.
bool SostituzioneConsentita(const QString& Percorso, const QString& Cartella) {
    return !QFileInfo::exists(Percorso) ||
           ViewQueryMessaggioRighe({QStringLiteral("Il file: ") + Percorso,
                                    QStringLiteral("è già presente nella cartella ") + Cartella + u'!',
                                    QStringLiteral("Sovrascrivo?")},
                                   QStringLiteral("Attenzione"), mtConfirmation, {mbYes, mbNo},
                                   mbNo) == mrYes;
}

// Why a typed supply name cannot be taken, as the lines of its message; empty when it can. The
// register holds names of at most Massimo characters, the file system of NAME_MAX bytes.
QStringList DifettoNomeFornitura(const QString& Nome, int Massimo) {
    // The name is joined to a folder: a path, "..", or a control character would put the file
    // elsewhere or make it unreadable.
    if (!IsNomeFileSemplice(Nome))
        return {QStringLiteral("Nome del file non valido: ") + Nome,
                QStringLiteral("Indicare solo il nome del file, senza cartelle.")};
    if (Nome.size() > Massimo)
        return {QStringLiteral("Nome del file troppo lungo: %1 caratteri.").arg(Nome.size()),
                QStringLiteral("Il registro dei file telematici accetta nomi di al massimo %1 caratteri.").arg(Massimo)};
    if (const qsizetype Byte = QFile::encodeName(Nome).size(); Byte > NAME_MAX)
        return {QStringLiteral("Nome del file troppo lungo: %1 byte.").arg(Byte),
                QStringLiteral("Il file system accetta nomi di al massimo %1 byte.").arg(NAME_MAX)};
    return {};
}

} // namespace

void NomeFileTelematico(bool Nuovo, const QString& Suffisso, QString& NomeFile, bool& Sostituisci) {
    NomeFile.clear();
    Sostituisci = false;
    const TPrgConfDirs& d = PrgConf.Dirs;
    if (PrgConf.CommandLine.ExpoDV) {
        // The batch supply has one name, rewritten by every run.
        NomeFile = d.Porting + PrgConf.AppInfo.SiglaTel + QStringLiteral("2025");
        Sostituisci = true;
        return;
    }
    // Without the register no name can be proposed nor checked (the cause said).
    const QString proposta = PropostaNomeFileTelematico(Suffisso);
    if (proposta.isEmpty())
        return;
    const std::optional<int> Massimo = LunghezzaNomeFileRegistroTelematici();
    if (!Massimo)
        return;
    QString percorso;
    for (;;) {
        const std::optional<QString> risposta =
            Risponditore().Input({QStringLiteral("Salva file telematico..."),
                                  QStringLiteral("Nome del file telematico"), proposta});
        if (!risposta)
            return;
        const QString nome = risposta->trimmed();
        if (const QStringList Difetto = DifettoNomeFornitura(nome, *Massimo); !Difetto.isEmpty()) {
            ViewMessaggio(Difetto, QStringLiteral("Attenzione"), mtError);
            continue;
        }
        percorso = d.TelematiciTemp + nome;
        const std::optional<bool> usato = EsisteFileNelRegistroTelematici(percorso);
        if (!usato)
            return;
        if (*usato) {
            ViewMessaggio({QStringLiteral("Il nome del file è già stato utilizzato: ") + nome},
                          QStringLiteral("Attenzione"), mtError);
            continue;
        }
        break;
    }
    // The name is only reserved here: the file takes it when it has been written whole. A file
    // left there under it (not registered: a run that never ended) goes only if the user says so.
    Sostituisci = QFileInfo::exists(percorso);
    if (!SostituzioneConsentita(percorso, QStringLiteral("dei file NON controllati")))
        return;
    if (Nuovo &&
        !SostituzioneConsentita(d.Telematici + QFileInfo(percorso).fileName(), QStringLiteral("TELEMATICI")))
        return;
    NomeFile = percorso;
}
