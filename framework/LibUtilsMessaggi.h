#pragma once

// Messages and questions shown to the user, through the answerer: message kinds, buttons and the
// result numbers of the questions.

#include <QList>
#include <QString>
#include <QStringList>

// Message kind: icon and heading.
enum TMsgDlgType : quint8 { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button kind of a question, in the order of the standard dialog buttons.
enum TMsgDlgBtn : quint8 {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = QList<TMsgDlgBtn>;

// Result numbers of the questions (0 when no button was pressed).
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// "Attenzione", "Errore", "Informazione", "Conferma"; empty for a custom kind.
QString IntestazioneTipoMessaggio(TMsgDlgType Tipo);

// Shows a message; returns the state of the verification check box (false when none was shown or
// in message-box mode). Lines are joined with CR LF. With Dettaglio a "Dettaglio" button opens the
// lines in the memo window.
bool ViewMessaggio(const QStringList& Righe, const QString& Caption = {}, TMsgDlgType Tipo = mtInformation,
                   bool Dettaglio = false, const QString& Footer = {}, const QString& TestoCheckBox = {});
// A message that says the cause in the program's words, with the text it comes from (a server's or
// the system's own words) kept under it until the user asks for it.
void ViewMessaggioDettagli(const QStringList& Righe, const QString& Dettagli, TMsgDlgType Tipo = mtError,
                           const QString& Caption = {});
bool ViewMessaggioStr(const QString& Testo, const QString& Caption = {}, TMsgDlgType Tipo = mtInformation,
                      bool Dettaglio = false, const QString& Footer = {}, const QString& TestoCheckBox = {});

// Asks a question; returns the result number of the pressed button (mrYes, mrNo, ...), 0 when the
// dialog was closed otherwise or failed. Etichette replace the captions of the first buttons.
// Dettagli: text kept under the question until the user asks for it.
int ViewQueryMessaggio(const QString& Testo, const QString& Caption, TMsgDlgType Tipo,
                       const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito,
                       const QStringList& Etichette = {}, const QString& Footer = {},
                       const QString& Dettagli = {});
int ViewQueryMessaggioStr(const QString& Testo, const QString& Caption, TMsgDlgType Tipo,
                          const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito, const QString& Footer = {});
int ViewQueryMessaggioRighe(const QStringList& Righe, const QString& Caption, TMsgDlgType Tipo,
                            const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito,
                            const QString& Footer = {});
int ViewQueryMessaggioRigheEtichette(const QStringList& Righe, const QString& Caption, TMsgDlgType Tipo,
                                     const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito,
                                     const QStringList& Etichette, const QString& Footer = {});

// True while messages are task dialogs: the interface is ready and the loop has not ended.
bool ModalitaTaskDialog();

// Where a page of the settings window is found, as messages name it: "Strumenti › Impostazioni ›
// Modifica, pagina "Backup e ripristino"".
QString PaginaImpostazioni(const QString& Pagina);
