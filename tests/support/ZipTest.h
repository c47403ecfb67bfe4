#pragma once

// Archives made for the tests that read them: the (name, content) entries are stored as given, so
// a test can also write a name the program must refuse ("../x", an absolute path).

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

void CreaZip(const QString& NomeFile, const QList<std::pair<QByteArray, QByteArray>>& Voci);
