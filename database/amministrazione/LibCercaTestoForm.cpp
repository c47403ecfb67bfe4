/*
 * Looks for a text in the tables of the current database and reports how many rows of each hold
 * it. A click on the search button runs LoopEsisteTesto, which asks the member EsisteTesto about
 * one table at a time; that adds the mode picked in the radio group and hands over to the free
 * function, where the query is built and run. Hits go to the memo as they are found, and searches
 * pile up there until it is cleared. A table that fails counts as 0, so the loop goes on to the
 * next.
 */
#include "database/amministrazione/LibCercaTestoForm.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

int EsisteTesto(const QString& NomeTabella, const QString& Testo, TModoCercaTesto Modo) {
    // Declared outside the try so that the report can show it; still empty when the failure came
    // before the count was built.
    QString SQL;
    try {
        // A table name cannot be bound as a parameter and is joined into the statement, so it must
        // pass as an identifier first.
        if (!NomeIdentificatoreValido(NomeTabella))
            throw EUniError(QStringLiteral("Nome tabella non valido"));
        // One row is enough: it gives the column names, and its absence ends the search with 0
        // before any count.
        TQueryAperta Riga(
            EseguiQuery(QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" limit 1")));
        if (!Riga || Riga->IsEmpty())
            return 0;
        // The builder binds the text: quotes and apostrophes in it are searched as they are.
        const int ModoLike = Modo == ctIniziaPer ? 0 : Modo == ctFiniscePer ? 3 : 1;
        // The dialect's pattern for reading a column as text; arg() puts the column name in its
        // place marker.
        const QString& ComeTesto = UniDB->Dialetto()->Fatti().ColonnaComeTesto;
        QStringList Condizioni;
        for (const QString& Campo : Riga->NomiCampi()) {
            if (!NomeIdentificatoreValido(Campo))
                throw EUniError(QStringLiteral("Nome campo non valido: ") + Campo);
            Condizioni << SQLLike(ComeTesto.arg(Campo), ModoLike, Testo);
        }
        // Joined with "or" in a single count, so a row that matches in three columns still counts
        // once.
        SQL = QStringLiteral("select count(*) from ") + NomeTabella + QStringLiteral(" where ") +
              Condizioni.join(QStringLiteral(" or "));
        TQueryAperta Conteggio(EseguiQuery(SQL));
        return Conteggio ? Conteggio->Fields(0)->AsInteger() : 0;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsisteTesto"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("Testo: ") + Testo,
                                   QStringLiteral("SQL: ") + MascheraValoriSQL(SQL)});
        return 0;
    }
}

TCercaTestoForm::TCercaTestoForm(QWidget* Parent)
    : TFormAmministrazione(QStringLiteral("Cerca testo"), 2, Parent), EditTesto(new QLineEdit(this)),
      MemoResult(new QPlainTextEdit(this)) {
    QGroupBox* Ricerca = AggiungiGruppo(QStringLiteral("Ricerca"));
    // The position of each label becomes its button's id, which Modo() casts to TModoCercaTesto:
    // the labels must keep the order of the enum.
    RadioGroupLike = AggiungiRadioGroup(
        Ricerca, {QStringLiteral("Inizia per"), QStringLiteral("Finisce per"), QStringLiteral("Contiene")},
        ctContiene, QStringLiteral("Testo"), EditTesto);
    ButtonCerca = AggiungiPulsante(Ricerca, QStringLiteral("Cerca"));
    ButtonPulisci = AggiungiPulsante(Ricerca, QStringLiteral("Pulisci"));
    MemoResult->setReadOnly(true);
    Corpo()->addWidget(MemoResult);
    connect(ButtonCerca, &QPushButton::clicked, this, &TCercaTestoForm::ButtonCercaClick);
    connect(ButtonPulisci, &QPushButton::clicked, this, &TCercaTestoForm::ButtonPulisciClick);
    resize(640, 480);
    CentraFinestra(this);
}

TModoCercaTesto TCercaTestoForm::Modo() const {
    // checkedId() is -1 when no button is checked; the bound turns that into 0, ctIniziaPer.
    return TModoCercaTesto(qBound(0, RadioGroupLike->checkedId(), int(ctContiene)));
}

int TCercaTestoForm::EsisteTesto(const QString& NomeTabella, const QString& Testo) const {
    // The "::" reaches the free function; without it the name would find this two-argument member.
    return ::EsisteTesto(NomeTabella, Testo, Modo());
}

void TCercaTestoForm::AggiungiRiga(const QString& Riga) {
    MemoResult->appendPlainText(Riga);
}

bool TCercaTestoForm::LoopEsisteTesto(const QString& Testo) {
    bool Trovato = false;
    try {
        SetTestoStato(0, QStringLiteral("Attendere: ricerca testo in corso..."));
        const std::unique_ptr<QStringList> Tabelle = GetListaTabelle(GetNomeDatabase(), true);
        // A null list counts as no tables: the loop is skipped and the answer is false.
        const int n = Tabelle ? int(Tabelle->size()) : 0;
        for (int i = 0; i < n; ++i) {
            const QString& Nome = Tabelle->at(i);
            SetTestoStato(0, QStringLiteral("Attendere: ricerca in corso... ") + QString::number(i + 1) +
                                 QStringLiteral(" di ") + QString::number(n) + QStringLiteral(" tabella: ") +
                                 Nome);
            // The status shows; the user cannot start another search meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const int Conteggio = EsisteTesto(Nome, Testo);
            if (Conteggio > 0) {
                AggiungiRiga(QStringLiteral("Tabella: ") + Nome + QStringLiteral(" (") +
                             QString::number(Conteggio) + u')');
                Trovato = true;
            }
        }
    } catch (...) {
        // Tables listed before the failure stay in the memo, and Trovato keeps its value.
        SegnalaEccezione(QStringLiteral("LoopEsisteTesto"));
    }
    SetTestoStato(0, {});
    SetTestoStato(1, {});
    return Trovato;
}

void TCercaTestoForm::ButtonCercaClick() {
    const QString Testo = EditTesto->text();
    // An empty line sets this search apart from the ones already in the memo.
    AggiungiRiga({});
    AggiungiRiga(QStringLiteral("Verifica esistenza testo: ") + Testo);
    if (LoopEsisteTesto(Testo)) {
        ViewMessaggioStr(QStringLiteral("Testo: <") + Testo +
                         QStringLiteral("> presente in una o più tabella"));
        return;
    }
    AggiungiRiga(QStringLiteral("Testo: <") + Testo + QStringLiteral("> non trovato"));
    ViewMessaggioStr(QStringLiteral("Testo: non trovato"));
}

void TCercaTestoForm::ButtonPulisciClick() {
    MemoResult->clear();
}

void ApriCercaTestoForm() {
    ApriFormAmministrazione<TCercaTestoForm>(QStringLiteral("ApriCercaTestoForm"));
}
