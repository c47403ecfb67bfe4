#include "database/backup/LibBDE.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "platform/Dbf.h"

#include <QDir>
#include <QFileInfo>

QString FileDbf(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Nome = Info.completeBaseName() + QStringLiteral(".dbf");
    const QDir Cartella = Info.absoluteDir();
    if (Cartella.exists(Nome))
        return Cartella.filePath(Nome);
    for (const QString& Voce : Cartella.entryList(QDir::Files))
        if (Voce.compare(Nome, Qt::CaseInsensitive) == 0)
            return Cartella.filePath(Voce);
    return {};
}

namespace {

TDefCampo ColonnaDi(const TCampoDbf& c) {
    TDefCampo d;
    d.Nome = c.Nome.toLower();
    d.Precisione = c.Lunghezza;
    switch (c.Tipo) {
    case 'C':
        d.Tipo = tdStringa, d.Size = c.Lunghezza;
        break;
    case 'M':
        d.Tipo = tdMemo;
        break;
    case 'D':
        d.Tipo = tdData;
        break;
    case 'L':
        d.Tipo = tdBooleano;
        break;
    case 'I':
        d.Tipo = tdIntero;
        break;
    default:
        d.Tipo = c.Decimali == 0 ? tdBCD : tdFMTBcd, d.Size = c.Decimali;
        break;
    }
    return d;
}

bool PrimoCampoVuoto(const QVariantList& Riga) {
    return Riga.isEmpty() || Riga.first().isNull() || Riga.first().toString().trimmed().isEmpty();
}

} // namespace

TVirtualTable* QueryDBFDaFile(const QString& FileName) {
    const QString File = FileDbf(FileName);
    if (File.isEmpty() || !SessioneConnessa())
        return nullptr;
    TVirtualTable* V = nullptr;
    try {
        TTabellaDbf Tabella;
        QString Errore;
        if (!LeggiTabellaDbf(File, Tabella, Errore))
            throw EDatabaseError(Errore);
        QList<TDefCampo> Colonne;
        for (const TCampoDbf& c : Tabella.Campi)
            Colonne.append(ColonnaDi(c));
        V = new TVirtualTable();
        V->SetOnNewRecord(&TUniDB::HandleOnNewRecord);
        V->CreaColonne(Colonne);
        for (const QVariantList& Riga : Tabella.Righe) {
            if (PrimoCampoVuoto(Riga))
                continue;
            V->Append();
            for (int i = 0; i < Riga.size(); ++i)
                V->ImpostaValoreCorrente(i, Riga[i]);
            V->Post();
        }
        V->First();
        UniDB->AggiungiElemento(V, false);
        return V;
    } catch (...) {
        delete V;
        SegnalaEccezioneParametri(
            QStringLiteral("QueryDBF"),
            {QStringLiteral("SQL :") + QStringLiteral("select * from \"") + File + u'"'});
        return nullptr;
    }
}
