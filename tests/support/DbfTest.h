#pragma once

// dBASE tables made byte by byte for the tests of the dBASE reader and of what reads through it.

#include <QByteArray>
#include <QList>
#include <utility>

void Le16(QByteArray& b, int o, quint16 v);
void Le32(QByteArray& b, int o, quint32 v);

struct TCampoTest {
    const char* Nome;
    char Tipo;
    int Lunghezza;
    int Decimali;
};

// A table: version byte, language driver, fields, and records as (deleted, field texts).
QByteArray CreaDbf(quint8 Versione, quint8 Lingua, const QList<TCampoTest>& Campi,
                   const QList<std::pair<bool, QList<QByteArray>>>& Record);
