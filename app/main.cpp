#include "framework/LibTaskDialogForm.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QApplication>

// Until the start-up runner exists the program only prepares what the framework needs: the fixed
// number and date formats and the answerer that shows task dialogs.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ImpostaFormatiNumeriDate();
    ImpostaRisponditore(CreaRisponditoreTaskDialog());
    return 0;
}
