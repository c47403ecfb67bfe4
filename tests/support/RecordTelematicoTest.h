#pragma once

// Records of the telematic supply in tests: a record made of (position, length, text) fields on
// a blank one, and comparisons that name the record and the position of the first difference.

#include <QByteArray>
#include <QString>
#include <QList>
#include <gtest/gtest.h>

struct TCampoRecord {
    int Posizione;
    int Lunghezza;
    QByteArray Testo; // left-aligned, blank-filled to Lunghezza
};

// A blank record ("A", CR, LF at its end) with the fields written in order.
QByteArray RecordTelematico(const QList<TCampoRecord>& Campi);
// A record of a receipt: Lunghezza blanks with the fields written in order (no closing bytes).
QByteArray RecordRicevuta(const QList<TCampoRecord>& Campi, int Lunghezza = 2502);
// The record's fields equal the texts (each blank-filled to its length).
testing::AssertionResult CampiRecord(const QByteArray& Record, const QList<TCampoRecord>& Campi);
// Two supplies byte for byte; a difference names the record (from 1), its type and the position.
testing::AssertionResult FileTelematicoUguale(const QByteArray& Atteso, const QByteArray& Scritto);
// The record Numero (from 1) of a supply.
QByteArray RecordDelFile(const QByteArray& File, int Numero);
// The producer's partita IVA of the program's configuration.
void ImpostaPartitaIvaProduttore(const QString& PartitaIva);
