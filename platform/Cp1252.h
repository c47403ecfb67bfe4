#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the model's text files and of the ini files the program shares
// with older installations. Qt 6 has no such codec without ICU, so the table is ours.

QString DecodificaCp1252(const QByteArray& Testo);
// Characters outside the code page become '?', as the Windows conversion does.
QByteArray CodificaCp1252(const QString& Testo);
