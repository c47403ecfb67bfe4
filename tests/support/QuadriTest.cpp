/*
 * Prepares a database with the sections' index for tests that open masks and check amounts, and
 * lets them address a column by the mask field bound to it. Prepara goes from the registry's
 * fixture to the index, the lists' table, the RN spy and the current return. ValoreRiga and
 * SostituisciRiga both rest on Colonna, while ApriDalNumero opens a mask and reads it through a
 * queued script.
 */
#include "tests/support/QuadriTest.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskForm.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/VistaMaskFormTest.h"

void TQuadriTest::Prepara() {
    // Goes to TAnagraficaTest directly, so whatever TCalcoloTest would prepare itself is passed
    // over.
    ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
    ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(QStringLiteral("sections/"), IndiceQuadri));
    // The table of the itemized lists behind the sections' amount fields, as the program's start
    // creates them; a database made from the kept start holds it already.
    if (!DatabaseDallaPartenza()) {
        ASSERT_TRUE(UniDB->CreaTabella(IdResDistinte, {}, {}, false, true)) << MessaggiMostrati();
        // Ends the part that later cases take over ready-made. The spy and the rows below are set
        // for each case, so they stay after this call.
        ASSERT_NO_FATAL_FAILURE(FinePartenza(PartenzaQuadri));
    }
    ServiziProgramma().RicalcolaQuadroRN = [this] {
        ++RicalcoliRN;
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    RisponditoreTest().Azzera();
}

// The spy captures this fixture, so it is removed before the base's own clean-up.
void TQuadriTest::Riordina() {
    RipristinaServiziProgramma();
    TCalcoloTest::Riordina();
}

// Both codes change together: Estesa and Reale differ in the extended code but lead to the same
// person's code.
void TQuadriTest::Dichiarazione(const QString& CodFisc) {
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    PrgConf.CurrDich.CodFiscReale = EstraiCodFiscReale(CodFisc);
}

void TQuadriTest::CreaArchivioIVA() {
    const QString indice = QStringLiteral("IVA-2025.INF");
    const auto res = CreaResInfo(QStringLiteral("iva-2025-ve.res"), 90, indice);
    ASSERT_TRUE(res) << MessaggiMostrati();
    // The columns come from the layout's own field list. TabellaIVA must ask the same index for
    // section 90 to get this table's name.
    ASSERT_TRUE(UniDB->CreaTabella(res->GetNomeTabella(), UniDB->GetListaCampiTabella(*res->MemIniFile)))
        << MessaggiMostrati();
}

QString TQuadriTest::TabellaIVA() {
    return GetNomeTabellaDaIdRes(90, 0, QStringLiteral("IVA-2025.INF"));
}

QString TQuadriTest::Colonna(int IdRes, int IdMask) {
    const TResInfo* res = GetResInfo(IdRes, 0);
    // A layout's section names serve as column names. The search starts at 1, leaving section 0
    // out, and the first section with that IdMask wins.
    for (int i = 1; res && i < res->SectionCount(); ++i)
        if (res->MemIniFile->ReadInteger(res->GetSection(i), QStringLiteral("IdMask"), 0) == IdMask)
            return res->GetSection(i);
    return {};
}

// A result of 0 can mean a stored zero or no row at all. IdMask must be bound to a column, since
// an empty name would end up in the select.
double TQuadriTest::ValoreRiga(int IdRes, const QString& Key1, int IdMask) {
    const TQueryAperta q(EseguiQuery(SQLSelect({Colonna(IdRes, IdMask)}) + SQLFrom(Tabella(IdRes)) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1))));
    return q && !q->IsEmpty() ? GetValoreCampo(q, 1, 1, 0.0, true, varDouble).toDouble() : 0;
}

void TQuadriTest::SostituisciRiga(int IdRes, const QString& Key1, const QList<std::pair<int, QString>>& Valori) {
    // Deleting first means that fields absent from Valori do not keep their earlier values.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdRes) + " where key1 = \"" + Key1 + "\""));
    TValori riga;
    for (const auto& [idMask, valore] : Valori)
        riga << std::pair{Colonna(IdRes, idMask), valore};
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdRes, Key1, riga));
}

QStringList TQuadriTest::Etichette(TMaskForm& F) {
    QStringList testi;
    for (const auto& s : F.LayoutSezioni)
        if (s->Pannello)
            for (const auto& e : s->Pannello->Etichette)
                if (!e->Caption.isEmpty())
                    testi << e->Caption;
    return testi;
}

TQuadriTest::TMascheraAperta TQuadriTest::ApriDalNumero(int Numero) {
    TMascheraAperta aperta;
    // The script fills aperta by reference while the mask is open, so it is queued before the call
    // and must not outlive this function.
    const int copione = TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        aperta = {F.CurrIdRes, F.VersioneQuadro, F.AvvisiLayout};
    });
    OpenMaskByNumber(Numero);
    // Refused before any window opened: the script must not wait for the next one.
    TVistaMaskFormTest::Ritira(copione);
    return aperta;
}
