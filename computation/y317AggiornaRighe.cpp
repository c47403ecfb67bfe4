/*
 * Compares the amounts a caller has computed with those it read earlier, and stores only the
 * differing rows of the current return in one transaction. DaScrivere judges by the values in the
 * caller's Correnti, not by a fresh read, so the table should stay locked from that read to this
 * call.
 */
#include "computation/y317AggiornaRighe.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <cmath>

namespace Localiy317AggiornaRighe {
namespace {

// The amount columns keep five decimals: values equal there are the same stored value.
bool StessoImporto(double A, double B) {
    // Scaled to whole hundred-thousandths: 0.000004 becomes 0 and equals 0, while 0.00001 becomes
    // 1 and differs.
    return std::llround(A * 1e5) == std::llround(B * 1e5);
}

bool DaScrivere(const TRigaDaAggiornare& Riga) {
    if (Riga.Correnti.size() != Riga.Valori.size())
        return true;
    // A null column is written even when the new value is 0, so it ends up holding an amount.
    for (int i = 0; i < Riga.Valori.size(); ++i)
        if (Riga.Correnti[i].isNull() || !StessoImporto(Riga.Valori[i], ValoreImporto(Riga.Correnti[i])))
            return true;
    return false;
}

} // namespace
} // namespace Localiy317AggiornaRighe

bool AggiornaRigheDichiarazione(const QString& Tabella, const QStringList& Colonne,
                                const std::vector<TRigaDaAggiornare>& Righe, const QString& NomeFunzione) {
    using namespace Localiy317AggiornaRighe;
    std::vector<const TRigaDaAggiornare*> cambiate;
    for (const TRigaDaAggiornare& r : Righe)
        if (DaScrivere(r))
            cambiate.push_back(&r);
    if (cambiate.empty())
        return true;
    if (!UniDB)
        return false;
    QStringList assegnazioni;
    // Each '' is filled from valori in order: the columns, then key1 and key2.
    for (const QString& c : Colonne)
        assegnazioni << c + QStringLiteral(" = ''");
    const QString sql = QStringLiteral("update ") + Tabella + QStringLiteral(" set ") +
                        assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" where ") + CampoKey1 +
                        QStringLiteral(" = '' and ") + CampoKey2 + QStringLiteral(" = ''");
    const QString key1 = PrgConf.CurrDich.CodFiscEsteso;
    return UniDB->InTransazione([&] {
        for (const TRigaDaAggiornare* r : cambiate) {
            QVariantList valori;
            for (const double v : r->Valori)
                valori << v;
            valori << key1 << r->Key2;
            if (UniDB->EseguiSQLValori(sql, valori, NomeFunzione, true) < 0)
                return false;
        }
        return true;
    });
}
