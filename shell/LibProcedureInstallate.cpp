/*
 * Turns the applications-menu file into groups of programs, with their state on this workstation,
 * and starts one of them. AggiornaProceduteInstallate records whether a program exists and is
 * running at that moment; RunProceduraInstallata checks both again, because the state may have
 * changed since the list was read.
 */
#include "shell/LibProcedureInstallate.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "shell/LibSemaforo.h"
#include "platform/IniFile.h"

#include <QFileInfo>

namespace {

constexpr int MaxProcedureGruppo = 20;

} // namespace

QList<TGruppoProcedure> AggiornaProceduteInstallate() {
    QList<TGruppoProcedure> gruppi;
    const QString nomeFile = PrgConf.Apps.FileNameMenu;
    if (nomeFile.isEmpty() || !QFileInfo::exists(nomeFile))
        return gruppi;
    // Returns without EndSemaforo, since the semaphore was not taken.
    if (!StartSemaforo(QStringLiteral("Lettura file: ") + nomeFile))
        return gruppi;
    try {
        const TIniFile ini(nomeFile);
        for (const QString& sezione : ini.ReadSections()) {
            const qsizetype stella = sezione.indexOf(QLatin1Char('*'));
            if (stella < 0)
                continue;
            // A section "Menu*Fisco" gives the header "Fisco", and "A*B*C" gives "B*C".
            TGruppoProcedure gruppo{sezione.mid(stella + 1), {}};
            // With keys 1, 2 and 4 the loop stops at the missing 3 and reads two items. A group
            // without key 1 is still added, empty.
            for (int n = 1; n <= MaxProcedureGruppo; ++n) {
                const QString sigla = ini.ReadString(sezione, QString::number(n));
                if (sigla.isEmpty())
                    break;
                TProceduraInstallata voce;
                voce.Sigla = sigla;
                voce.Descrizione = ini.ReadString(sigla, QStringLiteral("Descr"));
                // Joined without a separator, so Dirs.App must end with one. An empty ExeName
                // leaves the bare folder, which the isFile test below rejects.
                voce.Percorso = PrgConf.Dirs.App + ini.ReadString(sigla, QStringLiteral("ExeName"));
                voce.Selezionata = sigla.compare(PrgConf.AppInfo.Sigla, Qt::CaseInsensitive) == 0;
                const QString exe = QFileInfo(voce.Percorso).fileName();
                // A program that exists but is not running keeps the defaults, whose image is the
                // same as here: Abilitata, not the image, tells the two cases apart.
                if (!QFileInfo(voce.Percorso).isFile()) {
                    voce.Abilitata = false;
                    voce.Immagine = imgProceduraNonDisponibile;
                } else if (IsProgrammaAttivo(exe)) {
                    voce.Immagine = imgProceduraAttiva;
                }
                gruppo.Voci << voce;
            }
            gruppi << gruppo;
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaProceduteInstallate"));
    }
    // Stands after the catch so that the semaphore is freed on both paths. After an exception the
    // groups completed until then are still returned.
    EndSemaforo();
    return gruppi;
}

// Code "ABC" and handle 1234 give "/CF=ABC /RUNHANDLE=1234"; without a code the text starts with
// the blank.
QString ParametriProceduraInstallata(const QString& CodFisc, quint64 Handle) {
    QString parametri;
    if (!CodFisc.isEmpty())
        parametri = QStringLiteral("/CF=") + CodFisc;
    return parametri + QStringLiteral(" /RUNHANDLE=") + QString::number(Handle);
}

bool RunProceduraInstallata(const TProceduraInstallata& Voce, const QString& Parametri) {
    try {
        if (Voce.Sigla.isEmpty() || Voce.Sigla.compare(PrgConf.AppInfo.Sigla, Qt::CaseInsensitive) == 0)
            return false;
        if (!QFileInfo(Voce.Percorso).isFile()) {
            ViewMessaggio({QStringLiteral("Applicazione non trovata"), Voce.Percorso}, {}, mtError);
            return false;
        }
        if (IsProgrammaAttivo(QFileInfo(Voce.Percorso).fileName())) {
            // If no window is found by the description, nothing is raised, and still no second
            // copy is started.
            if (QWidget* finestra = CercaFinestra(Voce.Descrizione, 1))
                PortaInPrimoPiano(finestra);
            return false;
        }
        return RunPrg(Voce.Percorso, Parametri, 1);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RunProceduraInstallata"));
        return false;
    }
}
