#pragma once

// The columns of the frontispiece (IdRes 3) in which its mask keeps the intermediary, the
// engagement and the signatures, for the routines that read them outside the mask: the selection
// and record B of a supply, the signature command, the engagement letters and the summary page.
// Each is the column the mask's field writes, so that what the user typed is what they read.

#include <QLatin1String>
#include <QString>
#include <QStringList>

// Field 137: the tax code of the intermediary who files the return.
inline constexpr QLatin1String ColonnaIntermediario{"cfintermed"};
// Field 139: the date of the engagement to file it.
inline constexpr QLatin1String ColonnaDataImpegno{"dataimpegno"};
// Field 140: who prepared the return ("1"/"C" the taxpayer, "2"/"A" the intermediary).
inline constexpr QLatin1String ColonnaPredispostaDa{"impegno"};
// Field 193: the taxpayer's signature ("X").
inline constexpr QLatin1String ColonnaFirmaDichiarante{"firmadich"};
// Field 194: the intermediary's signature ("X").
inline constexpr QLatin1String ColonnaFirmaIntermediario{"firmaint"};

// The signatures a return lacks, by whose they are: the taxpayer's always, the intermediary's when
// the return names one. The frontispiece's save signs what lacks, and a return that lacks one is
// not verified: its supply would go out unsigned.
inline QStringList FirmeMancanti(const QString& FirmaDichiarante, const QString& Intermediario,
                                 const QString& FirmaIntermediario) {
    QStringList mancanti;
    if (FirmaDichiarante.trimmed() != u"X")
        mancanti << QStringLiteral("del dichiarante");
    if (!Intermediario.trimmed().isEmpty() && FirmaIntermediario.trimmed() != u"X")
        mancanti << QStringLiteral("dell'intermediario");
    return mancanti;
}

// ---- The boxes of the sections filled in ----

// A box of the frontispiece that says a section is filled in: its field, its column, the name the
// user knows the section by, and the sections (IdRes, the position of each one's character in the
// status text) whose data tick it.
struct TCasellaQuadroCompilato {
    int IdMask;
    const char* Colonna;
    const char* Quadro;
    int IdRes[3];
};

// The boxes the status text ticks, in the order the mask ticks them.
inline constexpr TCasellaQuadroCompilato CaselleQuadriCompilati[] = {
    {156, "qc_rc", "RC", {7}},          {157, "qc_fam", "Familiari a carico", {72}},
    {179, "qc_lm", "LM", {9}},          {158, "qc_rp", "RP", {11, 74, 71}},
    {159, "qc_rn", "RN", {19}},         {160, "qc_rv", "RV", {17}},
    {161, "qc_cr", "CR", {42}},         {162, "qc_rx", "RX", {36}},
    {163, "qc_re", "RE", {14}},         {164, "qc_rh", "RH", {25, 22, 26}},
    {165, "qc_rl", "RL", {15}},         {166, "qc_rm", "RM", {16}},
    {167, "qc_rr", "RR", {33, 37}},     {168, "qc_rt", "RT", {73}},
    {169, "qc_rf", "RF", {27}},         {170, "qc_rg", "RG", {32}},
    {171, "qc_rd", "RD", {30}},         {172, "qc_rs", "RS", {34}},
    {173, "qc_rq", "RQ", {23}},         {1180, "qc_di", "DI", {84}},
    {1182, "qc_nr", "NR", {39}},        {175, "qc_ce", "CE", {10}},
    {176, "qc_tr", "TR", {38}},         {177, "qc_ru", "RU", {89}},
    {178, "qc_fc", "FC", {83}},         {1184, "qc_cp", "CP", {48}}};

// The sections the general recalculation computes (RN, RV, RX): saved also when they hold nothing
// to settle, so their boxes ask for a value that is not blank nor zero; the other sections' rows
// hold what the user or an import wrote, and their boxes ask for a row.
inline constexpr int QuadriCalcolatiFrontespizio[] = {19, 17, 36};
constexpr bool QuadroCalcolatoFrontespizio(int IdRes) {
    for (const int q : QuadriCalcolatiFrontespizio)
        if (q == IdRes)
            return true;
    return false;
}

// The boxes the property data tick: land and buildings subject to IRPEF.
inline constexpr TCasellaQuadroCompilato CasellaQuadroRA{154, "qc_ra", "RA", {}};
inline constexpr TCasellaQuadroCompilato CasellaQuadroRB{155, "qc_rb", "RB", {}};
// The box of the rents under the flat tax (RB section II), ticked by the debts record (IdRes 28)
// holding an amount in one of CasellaDebitiColonne.
inline constexpr TCasellaQuadroCompilato CasellaQuadroDebiti{180, "qc_rb11", "RB sezione II", {}};
inline constexpr int IdResDebitiFrontespizio = 28;
inline constexpr const char* CasellaDebitiColonne[] = {"rb011003_18", "rb011004_18", "rb011004", "rb011005",
                                                       "rb011006",    "rb011007",    "rb011008", "rb011009",
                                                       "rb011011",    "rb011012"};
// The fields of an integrative return: with any of them filled the boxes are the user's to tick.
inline constexpr const char* ColonneIntegrativa[] = {"integrativa", "integr8ter", "integrvar"};
