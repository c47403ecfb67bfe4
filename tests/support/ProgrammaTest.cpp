/*
 * Gives the return program a test bed in which the services it calls are replaced by recorders.
 * Prepara extends the index of the mask tests, makes the missing tables and puts one generic spy
 * into each service entry; a spy logs its call, runs the action a test stored under its name and
 * answers from EsitiServizi. Tests send events through Evento, then compare Chiamate and the rows
 * of table 3 with what they expect.
 */
#include "tests/support/ProgrammaTest.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "shell/LibServiziEsterni.h"

namespace {

// The overloads let the generic spy turn each argument into text at compile time. Lists are joined
// with "|", so {3, 9} logs as 3|9 and stays apart from the ", " between arguments.
QString TestoArgomento(bool Valore) {
    return Valore ? QStringLiteral("true") : QStringLiteral("false");
}
QString TestoArgomento(int Valore) {
    return QString::number(Valore);
}
QString TestoArgomento(double Valore) {
    return QString::number(Valore);
}
QString TestoArgomento(const QString& Valore) {
    return Valore;
}
QString TestoArgomento(const QStringList& Valore) {
    return Valore.join(u'|');
}
QString TestoArgomento(const QList<int>& Valore) {
    QStringList testi;
    for (const int v : Valore)
        testi << QString::number(v);
    return testi.join(u'|');
}

QString TestoFile(const QString& Relativo) {
    return QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(Relativo)));
}

} // namespace

void TProgrammaTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TSessioneMaschereTest::Prepara());
    for (const char* f : {"lm-prova.res", "debiti-prova.res"})
        ASSERT_NO_FATAL_FAILURE(
            Memorizza(QLatin1String(f), TestoFile(QStringLiteral("program/") + QLatin1String(f))));
    // Both pieces become one text under the name of the mask tests' index, so the added sections
    // extend it. A line break must fall between the two.
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("MASCHERE-TEST.INF"),
                                      TestoFile(QStringLiteral("masks/MASCHERE-TEST.INF")) +
                                          TestoFile(QStringLiteral("program/programma-test.inf"))));
    // A list built earlier would not know the added sections, so it is dropped and built again
    // from the text just stored.
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("MASCHERE-TEST.INF"))) << MessaggiMostrati();
    // Every section of the index has its table: the return's compilation state reads them all.
    for (int idRes = 3; idRes <= 99; ++idRes)
        if (EsisteIdRes(idRes) && !UniDB->EsisteTabella(GetNomeTabellaDaIdRes(idRes), false)) {
            // Only missing tables are made, so those already there keep their rows.
            ASSERT_TRUE(UniDB->CreaTabella(idRes, {}, {}, false, false)) << idRes;
        }
    ASSERT_TRUE(UniDB->CreaTabella(495, {}, {}, false, false));

    // Voce is the entry itself, overwritten with a lambda that accepts whatever arguments its
    // signature has: X called with 3 and true logs "X(3, true)". The log comes before the action,
    // so a call is recorded even when its action throws.
    PerOgniServizioProgramma(ServiziProgramma(), [this](auto& Voce, const char* Nome, const TServizioAssente&) {
        const QString nome = QLatin1String(Nome);
        Voce = [this, nome](auto... Argomenti) {
            QStringList argomenti;
            (void)(argomenti << ... << TestoArgomento(Argomenti));
            Chiamate << nome + u'(' + argomenti.join(QStringLiteral(", ")) + u')';
            if (const auto azione = AzioniServizi.value(nome))
                azione();
            // With true as the default, a test names only the services that must fail.
            return EsitiServizi.value(nome, true);
        };
    });
    // These two openers live in another set of services, so they are set through member pointers.
    // They log and answer but do not look at AzioniServizi.
    for (auto [voce, nome] : {std::pair{&TServiziEsterni::ApriMaskAnagraficaAltro, "ApriMaskAnagraficaAltro"},
                              std::pair{&TServiziEsterni::ApriMaskAnagraficaUnica99, "ApriMaskAnagraficaUnica99"}})
        ServiziEsterni().*voce = [this, nome = QString::fromLatin1(nome)] {
            Chiamate << nome + QStringLiteral("()");
            return EsitiServizi.value(nome, true);
        };

    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome"), QStringLiteral("nome")},
         {Estesa, QStringLiteral("ROSSI"), QStringLiteral("MARIO")});
    PrgConf.CurrDich.CodFiscEsteso = Estesa;
    // The three parameters are ignored: whatever the notification, it is logged under this one
    // name.
    NotificaMainForm = [this](quint32, qint32, qint32) { Chiamate << QStringLiteral("UpdateStatusSQ"); };
    RisponditoreTest().Azzera();
}

// The notifier and the spies hold a pointer to this fixture, so they go before the base takes the
// session apart.
void TProgrammaTest::Riordina() {
    NotificaMainForm = nullptr;
    RipristinaServiziProgramma();
    TSessioneMaschereTest::Riordina();
}

QStringList TProgrammaTest::NomiChiamati() const {
    // "X(3, true)" gives "X". "UpdateStatusSQ" has no bracket: indexOf gives -1 and left(-1)
    // returns the whole text.
    QStringList r;
    for (const QString& c : Chiamate)
        r << c.left(c.indexOf(u'('));
    return r;
}

qint32 TProgrammaTest::Evento(quint32 Msg, qint32 wParam) {
    THandleEventParams p{};
    return OnProgramEvent(Msg, wParam, 0, p);
}

// A missing row also gives an empty text, so it cannot be told from an empty field here.
QString TProgrammaTest::ValoreFrontespizio(const QString& Key1, const QString& Campo) {
    return RigheQuery(QStringLiteral("select ") + Campo + QStringLiteral(" from ") + Tabella(3) +
                      QStringLiteral(" where key1 = ") + Letterale(Key1))
        .value(0);
}

// An update that matches no row is no SQL error, so the row of Key1 must exist beforehand or
// nothing changes.
void TProgrammaTest::ImpostaFrontespizio(const QString& Key1, const QString& Campo, const QString& Valore) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(3) + QStringLiteral(" set ") + Campo +
                          QStringLiteral(" = ") + Letterale(Valore) + QStringLiteral(" where key1 = ") +
                          Letterale(Key1)));
}

QStringList TProgrammaTest::Elementi(int IdRes) {
    return RigheQuery(QStringLiteral("select key1, key2 from ") + Tabella(IdRes) + QStringLiteral(" order by key1, key2"));
}
