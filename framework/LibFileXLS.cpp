#include "framework/LibFileXLS.h"

#include "framework/LibEccezioni.h"
#include "platform/NumeriC.h"

#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace {

// The limits of a sheet of the format.
constexpr int MassimoRighe = 1048576;
constexpr int MassimoColonne = 16384;

quint64 Chiave(int Riga, int Colonna) {
    return (quint64(Riga) << 32) | quint32(Colonna);
}

// Logs the failure under the routine's name without showing it: the caller says what failed.
void Registra(const QString& NomeFunzione, const QString& Messaggio) {
    try {
        RaiseEccezione(Messaggio, NomeFunzione);
    } catch (...) {
        DettaglioEccezione(false, NomeFunzione, {}, {}, 0);
    }
}

} // namespace

void TFileXLS::WriteText(int Riga, int Colonna, const QString& Testo) {
    if (Riga < 1 || Riga > MassimoRighe || Colonna < 1 || Colonna > MassimoColonne) {
        Registra(QStringLiteral("WriteText (XLS)"), QStringLiteral("Cella fuori dal foglio: riga ") +
                                                        QString::number(Riga) + QStringLiteral(", colonna ") +
                                                        QString::number(Colonna));
        return;
    }
    FCelle.insert(Chiave(Riga, Colonna), Testo);
}

bool TFileXLS::Save(const QString& NomeFile) {
    const TNumeriC NumeriC;
    // Written beside the target and put in its place only when whole.
    const QString Provvisorio = NomeFile + QStringLiteral(".tmp");
    lxw_workbook* Libro = workbook_new(QFile::encodeName(Provvisorio).constData());
    lxw_error Errore = Libro ? LXW_NO_ERROR : LXW_ERROR_CREATING_XLSX_FILE;
    if (Libro) {
        lxw_worksheet* Foglio = workbook_add_worksheet(Libro, nullptr);
        for (auto i = FCelle.cbegin(); i != FCelle.cend() && Errore == LXW_NO_ERROR; ++i)
            if (!i.value().isEmpty())
                Errore = worksheet_write_string(Foglio, lxw_row_t((i.key() >> 32) - 1),
                                                lxw_col_t((i.key() & 0xffffffffu) - 1),
                                                i.value().toUtf8().constData(), nullptr);
        const lxw_error Chiusura = workbook_close(Libro);
        if (Errore == LXW_NO_ERROR)
            Errore = Chiusura;
    }
    if (Errore == LXW_NO_ERROR && (!QFileInfo::exists(NomeFile) || QFile::remove(NomeFile)) &&
        QFile::rename(Provvisorio, NomeFile))
        return true;
    QFile::remove(Provvisorio);
    Registra(QStringLiteral("Save (XLS)"),
             QStringLiteral("Impossibile salvare il file ") + NomeFile +
                 (Errore == LXW_NO_ERROR ? QString()
                                         : QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(Errore))));
    return false;
}
