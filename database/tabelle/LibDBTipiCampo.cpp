/*
 * Translates a column type between its forms (definition letter, in-memory field, SQL text) by
 * lookup in one constant table. Lookups by type go through InfoTipoCampo, and the builders answer
 * its null with an empty text or an untyped field. The reverse lookups scan the rows in order and
 * give tcUnknown when none fits.
 */
#include "database/tabelle/LibDBTipiCampo.h"

#include <algorithm>

namespace {

using L = QLatin1String;

// Decimal columns keep their scale on both engines; a whole amount is a decimal with no decimals.
// clang-format off
const QList<TInfoTipoCampo> Tabella = {
    // Tipo      Lettera Fissa TipoDato   P   S  SQL           Default  XML          dbtype         maxLength        long
    {tcText,     u'A',   -1,   tdStringa, 0,  0, L("varchar"), L("''"), L("string"), L("str"),      L(),             false},
    {tcFloat,    u'N',   15,   tdFMTBcd,  15, 5, L("decimal"), L("0"),  L("number"), L("numeric"),  L("19"),        false},
    {tcInteger,  u'S',   6,    tdBCD,     6,  0, L("decimal"), L("0"),  L("number"), L("currency"), L("8"),         false},
    {tcPercent,  u'$',   6,    tdBCD,     6,  3, L("decimal"), L("0"),  L("number"), L("numeric"),  L("19"),        false},
    {tcDate,     u'D',   10,   tdData,    0,  0, L("date"),    L(),     L("date"),   L(),           L(),             false},
    {tcMemo,     u'M',   -1,   tdMemo,    0,  0, L("text"),    L("''"), L("string"), L(),           L("2147483647"), true},
    {tcExtended, u'E',   20,   tdFMTBcd,  20, 6, L("decimal"), L("0"),  L("number"), L("numeric"),  L("19"),        false},
};
// clang-format on

} // namespace

const QList<TInfoTipoCampo>& TipiCampo() {
    return Tabella;
}

// The pointer leads into the constant table, so it must not be deleted, and it has to be tested
// before use.
const TInfoTipoCampo* InfoTipoCampo(TTipoCampo Tipo) {
    const auto i = std::find_if(Tabella.cbegin(), Tabella.cend(),
                                [Tipo](const TInfoTipoCampo& f) { return f.Tipo == Tipo; });
    return i == Tabella.cend() ? nullptr : &*i;
}

TTipoCampo TipoCampoDaLettera(QChar Lettera) {
    for (const TInfoTipoCampo& f : Tabella)
        if (f.Lettera == Lettera)
            return f.Tipo;
    return tcUnknown;
}

// The first fitting row wins, so two decimal rows with the same TipoDato must differ in scale. A
// tdBCD field of scale 3 passes over tcInteger (scale 0) and gives tcPercent; a tdFMTBcd field of
// scale 2 fits no row.
TTipoCampo TipoCampoDaDefinizione(const TDefCampo& Definizione) {
    // A decimal is told by its scale; its digits may be any that fit the kind of field.
    for (const TInfoTipoCampo& f : Tabella)
        if (f.TipoDato == Definizione.Tipo && (f.Precisione == 0 || f.Scala == Definizione.Size))
            return f.Tipo;
    return tcUnknown;
}

TDefCampo DefinizioneCampo(const TCampoDef& Campo) {
    TDefCampo d;
    d.Nome = Campo.Nome;
    const TInfoTipoCampo* f = InfoTipoCampo(Campo.Tipo);
    if (!f)
        return d;
    d.Tipo = f->TipoDato;
    d.Precisione = f->Precisione;
    // Size carries the scale for a decimal and the length for a text; the other types get 0.
    d.Size = f->Precisione > 0 ? f->Scala : Campo.Tipo == tcText ? Campo.Size : 0;
    return d;
}

QString TestoTipoCampo(TTipoCampo Tipo) {
    const TInfoTipoCampo* f = InfoTipoCampo(Tipo);
    if (!f)
        return {};
    QString t = f->TipoSQL;
    if (f->Precisione > 0)
        t += u'(' + QString::number(f->Precisione) + u',' + QString::number(f->Scala) + u')';
    return t;
}

QString TipoSQLCampo(const TCampoDef& Campo) {
    // A text of size 0 takes the memo's row, so f->Tipo below is tcMemo and no length is added:
    // the result is "text default ''".
    const TInfoTipoCampo* f = InfoTipoCampo(Campo.Tipo == tcText && Campo.Size <= 0 ? tcMemo : Campo.Tipo);
    if (!f)
        return {};
    QString t = TestoTipoCampo(f->Tipo);
    if (f->Tipo == tcText)
        t += u'(' + QString::number(Campo.Size) + u')';
    // A date has no default literal, so its text stays plain "date".
    if (!f->Default.isEmpty())
        t += QStringLiteral(" default ") + f->Default;
    return t;
}
