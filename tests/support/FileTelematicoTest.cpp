/*
 * Builds the bytes of a telematic file from fields given as position, length and content, with
 * positions counted from 1. DiTipo puts the record's letter in position 1 and RecordTelematico
 * lays the fields out; FileTelematicoProva then joins the records in their order. Texts are turned
 * into Cp1252 first, one byte per character, so that lengths count bytes.
 */
#include "tests/support/FileTelematicoTest.h"

#include "platform/Cp1252.h"
#include "tests/support/RecordTelematicoTest.h"

namespace {

QByteArray DiTipo(char Tipo, QList<TCampoRecord> Campi) {
    Campi.prepend({1, 1, QByteArray(1, Tipo)});
    return RecordTelematico(Campi);
}

} // namespace

QByteArray RecordA() {
    return DiTipo('A', {{16, 5, "RPF25"}});
}

QByteArray RecordB(const TFrontespizioProva& F) {
    return DiTipo('B', {{2, 16, CodificaCp1252(F.CodFisc)},
                        {107, 24, CodificaCp1252(F.Cognome)},
                        {131, 20, CodificaCp1252(F.Nome)},
                        {211, 11, CodificaCp1252(F.PartitaIva)},
                        {296, 40, CodificaCp1252(F.Comune)},
                        {336, 2, CodificaCp1252(F.Provincia)},
                        {338, 8, CodificaCp1252(F.Nascita)},
                        {346, 1, CodificaCp1252(F.Sesso)}});
}

QByteArray RecordC(const QString& CodFisc, const QList<QPair<QString, QString>>& Caselle) {
    QList<TCampoRecord> Campi{{2, 16, CodificaCp1252(CodFisc)}};
    // A slot takes 24 positions, 8 for the code and 16 for the value: the third has its code at
    // 138 and its value at 146.
    int Posizione = 90;
    for (const auto& [Codice, Valore] : Caselle) {
        Campi.append({Posizione, 8, CodificaCp1252(Codice)});
        Campi.append({Posizione + 8, 16, CodificaCp1252(Valore)});
        Posizione += 24;
    }
    return DiTipo('C', Campi);
}

QByteArray RecordZ() {
    return DiTipo('Z', {{16, 9, "000000001"}});
}

QByteArray FileTelematicoProva(const TFrontespizioProva& F, const QList<QByteArray>& Dettagli) {
    QByteArray File = RecordA() + RecordB(F);
    for (const QByteArray& d : Dettagli)
        File += d;
    return File + RecordZ();
}
