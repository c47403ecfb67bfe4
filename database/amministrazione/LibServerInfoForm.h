#pragma once

// "Informazioni SQL Server": ten fixed views of the database server (version, sessions,
// connections, operating system, services, database files, databases, users, date and time, data
// types), each shown as a table. What each view holds is the engine's own (TUniDB::GetInfoServer).

#include "database/amministrazione/LibFormAmministrazione.h"
#include "database/sessione/LibDB.h"

#include <QList>

class QLabel;
class QTableWidget;

class TServerInfoForm : public TFormAmministrazione {
    Q_OBJECT
public:
    explicit TServerInfoForm(QWidget* Parent = nullptr);

    // The buttons of the group "SQL Server", in the order of TInfoServer.
    QList<QPushButton*> Pulsanti;
    QLabel* LabelHeader;
    QTableWidget* TreeListInfo;

    // Shows the subject; when the server refuses it, its error is shown and the list stays.
    void AggiornaTreeList(TInfoServer Info);
    // The pressed button alone stays down, and names what the list shows.
    void dxBarManager1ClickItem(QPushButton* Pulsante);
};

void ApriServerInfoForm();
