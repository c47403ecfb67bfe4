/*
 * Shows what the database server reports about itself, one subject at a time, in a read-only
 * table. The constructor builds one button for each TInfoServer value and runs no query itself. A
 * click first marks its button and sets the caption, then asks the session for that subject and
 * refills the table.
 */
#include "database/amministrazione/LibServerInfoForm.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TServerInfoForm::TServerInfoForm(QWidget* Parent)
    : TFormAmministrazione(QStringLiteral("Informazioni SQL Server"), 1, Parent),
      LabelHeader(new QLabel(this)), TreeListInfo(new QTableWidget(this)) {
    QGroupBox* Gruppo = AggiungiGruppo(QStringLiteral("SQL Server"));
    // The position of a caption is the value cast to TInfoServer on a click: "Servizi", at index
    // 4, asks for TInfoServer(4). Captions and enum must therefore change together.
    const char* Caption[isNumeroInfo] = {"Versione", "Sessioni",       "Connessioni", "Sistema operativo",
                                         "Servizi",  "File databases", "Databases",   "Utenti",
                                         "Data ora", "Tipi di dati"};
    for (int i = 0; i < isNumeroInfo; ++i) {
        QPushButton* Pulsante = AggiungiPulsante(Gruppo, QString::fromUtf8(Caption[i]));
        Pulsante->setCheckable(true);
        Pulsanti << Pulsante;
        connect(Pulsante, &QPushButton::clicked, this, [this, Pulsante, i] {
            dxBarManager1ClickItem(Pulsante);
            AggiornaTreeList(TInfoServer(i));
        });
    }
    QFont Intestazione = LabelHeader->font();
    Intestazione.setBold(true);
    LabelHeader->setFont(Intestazione);
    Corpo()->addWidget(LabelHeader);
    TreeListInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeListInfo->verticalHeader()->hide();
    Corpo()->addWidget(TreeListInfo);
    resize(900, 600);
    AdattaFormAMainForm(this, true, true);
}

void TServerInfoForm::AggiornaTreeList(TInfoServer Info) {
    const std::optional<TUniConnection::TRisultato> Risultato =
        UniDB ? UniDB->GetInfoServer(Info) : std::nullopt;
    // With no session or no result the method leaves before touching anything, so the former rows
    // and their total stay.
    if (!Risultato)
        return;
    SetTestoStato(0, QStringLiteral("Totale elementi: ") + QString::number(Risultato->Righe.size()));
    // Painting is held back while cells are replaced one by one, and must be switched on again
    // before the method ends.
    TreeListInfo->setUpdatesEnabled(false);
    // clear() drops cells and headers but keeps the table's dimensions, so both counts are set
    // anew. With no rows only the headers appear.
    TreeListInfo->clear();
    TreeListInfo->setColumnCount(int(Risultato->Colonne.size()));
    TreeListInfo->setRowCount(int(Risultato->Righe.size()));
    for (int c = 0; c < Risultato->Colonne.size(); ++c) {
        auto* Titolo = new QTableWidgetItem(Risultato->Colonne[c].Nome);
        Titolo->setTextAlignment(Qt::AlignCenter);
        TreeListInfo->setHorizontalHeaderItem(c, Titolo);
    }
    for (int r = 0; r < Risultato->Righe.size(); ++r)
        for (int c = 0; c < Risultato->Colonne.size(); ++c)
            TreeListInfo->setItem(r, c, new QTableWidgetItem(TestoValore(Risultato->Righe[r].value(c))));
    // A few columns share the width; many keep the width of their content.
    TreeListInfo->horizontalHeader()->setSectionResizeMode(
        Risultato->Colonne.size() <= 10 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    TreeListInfo->setUpdatesEnabled(true);
    // Paints the new rows at once but leaves clicks and keys queued, so no other button can start
    // a refill inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TServerInfoForm::dxBarManager1ClickItem(QPushButton* Pulsante) {
    try {
        // Qt has already toggled the clicked button. Setting each state from the comparison keeps
        // a button down when it is pressed twice; setChecked does not emit clicked, so no further
        // query starts.
        for (QPushButton* p : Pulsanti)
            p->setChecked(p == Pulsante);
        LabelHeader->setText(u' ' + Pulsante->text());
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaLabelHeader"));
    }
}

void ApriServerInfoForm() {
    ApriFormAmministrazione<TServerInfoForm>(QStringLiteral("ApriServerInfoForm"));
}
