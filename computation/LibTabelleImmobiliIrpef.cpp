#include "computation/LibTabelleImmobiliIrpef.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "program/Y317Prg.h"

namespace {

struct TTipoImmobili {
    int IdRes;
    const char* Identificativo;
    const char* Selezione;
    const char* Etichetta;
};

TTipoImmobili TipoImmobili(int Tipo) {
    if (Tipo == ttiTerreni)
        return {IdResTerreni, "idterreno", "soggirpef", "terreni"};
    if (Tipo == ttiFabbricatiSocieta)
        return {IdResFabbricati, "idfabbrica", "soggimpr", "fabbricati società"};
    return {IdResFabbricati, "idfabbrica", "soggirpef", "fabbricati"};
}

const QLatin1String CampoKey2Orig{"key2orig"};

// The rows of Alias that are the return's, selected, and main (continuation: the opposite).
QString Condizione(const QString& Alias, const TTipoImmobili& T, bool Continuazione) {
    return Alias + u'.' + CampoKey1 + QStringLiteral(" = ") + Letterale(PrgConf.CurrDich.CodFiscEsteso) +
           QStringLiteral(" and ") + Alias + u'.' + QLatin1String(T.Selezione) + QStringLiteral(" = \"X\" and coalesce(") +
           Alias + QStringLiteral(".idcontinua, \"\") ") + (Continuazione ? QStringLiteral("<>") : QStringLiteral("=")) +
           QStringLiteral(" \"\"");
}

// One statement copies the rows in order: each main row by its key2, then its continuation rows
// (those naming its identifier) by theirs; a continuation whose main row is not selected has no
// place. key2 becomes the position, key2orig keeps the stored element number.
QString TestoCopiaRighe(const QString& NomeTabella, const QString& Sorgente, const TTipoImmobili& T,
                        const TUniDB::TListaCampiDef& Campi) {
    QStringList colonne, valori;
    for (const TUniDB::TCampoDef& c : Campi) {
        colonne << c.Nome;
        if (c.Nome.compare(CampoKey2Orig, Qt::CaseInsensitive) == 0)
            valori << QStringLiteral("s.key2");
        else if (c.Nome.compare(CampoKey2, Qt::CaseInsensitive) == 0)
            valori << QStringLiteral("row_number() over (order by s.ordine_p, s.ordine_c, s.key2)");
        else
            valori << QStringLiteral("s.") + c.Nome;
    }
    const QString id = QLatin1String(T.Identificativo);
    return QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") + colonne.join(u',') +
           QStringLiteral(") select ") + valori.join(u',') + QStringLiteral(" from (select p.*, p.key2 as ordine_p, 0 as ordine_c from ") +
           Sorgente + QStringLiteral(" p where ") + Condizione(QStringLiteral("p"), T, false) +
           QStringLiteral(" union all select c.*, p.key2, 1 from ") + Sorgente + QStringLiteral(" c join ") + Sorgente +
           QStringLiteral(" p on p.key1 = c.key1 and p.") + id + QStringLiteral(" = c.idcontinua and ") +
           Condizione(QStringLiteral("p"), T, false) + QStringLiteral(" where ") + Condizione(QStringLiteral("c"), T, true) +
           QStringLiteral(") s");
}

} // namespace

bool GeneraTabellaImmobiliIrpef(int Tipo, const QString& NomeTabella) {
    return GeneraTabellaImmobiliIrpefDa(Tipo, NomeTabella, {});
}

bool GeneraTabellaImmobiliIrpefDa(int Tipo, const QString& NomeTabella, const QString& Sorgente) {
    const TTipoImmobili tipo = TipoImmobili(Tipo);
    const QString indice = QString::fromLatin1(NomeFileResImmobili);
    bool creata = false;
    try {
        if (!UniDB || !NomeIdentificatoreValido(NomeTabella) || !UniDB->IsTabellaTemporanea(NomeTabella))
            RaiseEccezione(QStringLiteral("Nome tabella temporanea non valido: ") + NomeTabella);
        if (!UniDB->EliminaTabella(NomeTabella))
            return false;
        const QString sorgente = Sorgente.isEmpty() ? GetNomeTabellaDaIdRes(tipo.IdRes, 0, indice) : Sorgente;
        if (sorgente.isEmpty())
            RaiseEccezione(QStringLiteral("Tabella non trovata: IdRes ") + QString::number(tipo.IdRes) +
                           QStringLiteral(" di ") + indice);
        TUniDB::TListaCampiDef campi = GetListaCampiTabella(sorgente);
        if (campi.isEmpty())
            RaiseEccezione(QStringLiteral("Struttura non leggibile: ") + sorgente);
        campi << TUniDB::TCampoDef{CampoKey2Orig, tcInteger, 0};
        if (!CreaTabellaTemp(NomeTabella, campi))
            return false;
        creata = true;
        if (EseguiSQL(TestoCopiaRighe(NomeTabella, sorgente, tipo, campi)))
            return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Generazione ") + QString::fromUtf8(tipo.Etichetta),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
    // A table half built is no working table: its readers must find none.
    if (creata && UniDB)
        UniDB->EliminaTabella(NomeTabella);
    return false;
}
