#include "documents/LibRintraccioImmobili.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBValori.h"
#include "documents/LibDBGridVariazImmobiliForm.h"
#include "documents/LibElencoImmobili.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibWaitForm.h"
#include "imu/CalcoloImuFabbricato.h"
#include "imu/icifabbr.h"
#include "imu/iciterreni.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "masks/LibSelectForm.h"
#include "platform/Ambiente.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibServiziEsterni.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {

// How a cadastral value becomes the value of a property column.
enum class TConversione {
    Testo,
    Importo,   // "." becomes the decimal comma
    Categoria, // "C/6" becomes "C6", as the buildings mask writes it
    Quota,     // the share of the title text
};

struct TCopia {
    QString Colonna;
    QString Origine;
    TConversione Conversione;
};

const std::vector<TCopia>& CopieTerreni() {
    static const std::vector<TCopia> c = {
        {QStringLiteral("codicecomu"), QStringLiteral("Codice_comune"), TConversione::Testo},
        {QStringLiteral("sezione"), QStringLiteral("Ubicazione_sezione"), TConversione::Testo},
        {QStringLiteral("foglio"), QStringLiteral("Foglio"), TConversione::Testo},
        {QStringLiteral("numero"), QStringLiteral("Mappale"), TConversione::Testo},
        {QStringLiteral("partitacat"), QStringLiteral("Partita"), TConversione::Testo},
        {QStringLiteral("qualita"), QStringLiteral("Categoria"), TConversione::Testo},
        {QStringLiteral("valoreagr"), QStringLiteral("Rendita_agraria"), TConversione::Importo},
        {QStringLiteral("valoredom"), QStringLiteral("Rendita_dominicale"), TConversione::Importo},
        {QStringLiteral("possesso"), QStringLiteral("titolarita"), TConversione::Quota},
        {QStringLiteral("possesso1_"), QStringLiteral("titolarita"), TConversione::Quota},
    };
    return c;
}

const std::vector<TCopia>& CopieFabbricati() {
    static const std::vector<TCopia> c = {
        {QStringLiteral("codicecomu"), QStringLiteral("Codice_comune"), TConversione::Testo},
        {QStringLiteral("indirizzo"), QStringLiteral("Ubicazione"), TConversione::Testo},
        {QStringLiteral("sezione"), QStringLiteral("Ubicazione_sezione"), TConversione::Testo},
        {QStringLiteral("foglio"), QStringLiteral("Foglio"), TConversione::Testo},
        {QStringLiteral("numero"), QStringLiteral("Mappale"), TConversione::Testo},
        {QStringLiteral("subalterno"), QStringLiteral("Sub"), TConversione::Testo},
        {QStringLiteral("categoriac"), QStringLiteral("Categoria_codice"), TConversione::Categoria},
        {QStringLiteral("rendita"), QStringLiteral("Rendita_catastale"), TConversione::Importo},
        {QStringLiteral("renditair"), QStringLiteral("Rendita_catastale"), TConversione::Importo},
        {QStringLiteral("possesso"), QStringLiteral("titolarita"), TConversione::Quota},
        {QStringLiteral("possesso1_"), QStringLiteral("titolarita"), TConversione::Quota},
    };
    return c;
}

// The text of a list's field in the current row, trimmed; empty when the list lacks the field.
QString TestoCampo(const TCampo* Campo) {
    return Campo ? TestoValore(Campo->Valore()).trimmed() : QString();
}

// The shares and categories already converted: a list repeats a few titles and categories over
// all its rows.
struct TConversioniFatte {
    QHash<QString, QString> Quote;
    QHash<QString, QString> Categorie;
};

QString Memorizzata(QHash<QString, QString>* Fatte, const QString& Valore, QString (*Conversione)(const QString&)) {
    if (!Fatte)
        return Conversione(Valore);
    auto letta = Fatte->constFind(Valore);
    if (letta == Fatte->constEnd())
        letta = Fatte->insert(Valore, Conversione(Valore));
    return *letta;
}

// The value for the column of the cadastral value Valore; null when the column is left as it is
// (a share that cannot be read).
std::optional<QString> Converti(const TCopia& Copia, const QString& Valore, TConversioniFatte* Fatte = nullptr) {
    switch (Copia.Conversione) {
    case TConversione::Importo:
        return QString(Valore).replace(u'.', u',');
    case TConversione::Categoria:
        return Memorizzata(Fatte ? &Fatte->Categorie : nullptr, Valore, NormalizzaCategoriaCatastale);
    case TConversione::Quota: {
        const QString quota = Memorizzata(Fatte ? &Fatte->Quote : nullptr, Valore, QuotaDaTitolarita);
        return quota.isEmpty() ? std::nullopt : std::optional<QString>(quota);
    }
    case TConversione::Testo:
        break;
    }
    return Valore;
}

struct TTipoImmobili {
    bool Fabbricati;
    const TTabellaImmobili& Tabella() const { return Fabbricati ? TabellaFabbricati() : TabellaTerreni(); }
    const std::vector<TCopia>& Copie() const { return Fabbricati ? CopieFabbricati() : CopieTerreni(); }
    int Elenco() const { return Fabbricati ? ElencoFabbricati : ElencoTerreni; }
    QString Nome() const { return Fabbricati ? QStringLiteral("fabbricato") : QStringLiteral("terreno"); }
    QString NessunoInVisura() const {
        return Fabbricati ? QStringLiteral("Nessun fabbricato presente in visura")
                          : QStringLiteral("Nessun terreno presente in visura");
    }
    // Same municipality, section, sheet and parcel, then the sub-unit or the land-register entry.
    QStringList Corrispondenze() const {
        return {QStringLiteral("b.codicecomu = a.codice_comune"), QStringLiteral("b.sezione = a.ubicazione_sezione"),
                QStringLiteral("b.foglio = a.foglio"), QStringLiteral("b.numero = a.mappale"),
                Fabbricati ? QStringLiteral("b.subalterno = a.sub") : QStringLiteral("b.partitacat = a.partita")};
    }
};

// The table of IdRes: the property tables through the property archive when the current index
// lacks them.
QString NomeTabella(int IdRes) {
    if (IdRes == TabellaTerreni().IdRes)
        return NomeTabellaImmobili(TabellaTerreni());
    if (IdRes == TabellaFabbricati().IdRes)
        return NomeTabellaImmobili(TabellaFabbricati());
    return GetNomeTabellaDaIdRes(IdRes);
}

// The provider and the return may leave an empty identifier as null or as empty text.
QString Condizione(const QString& Uguaglianza) {
    const QStringList lati = Uguaglianza.split(QStringLiteral(" = "));
    return QStringLiteral("coalesce(") + lati[0] + QStringLiteral(", \"\") = coalesce(") + lati[1] +
           QStringLiteral(", \"\")");
}

QString ComandoNuovaRichiesta() {
    return QStringLiteral("attraverso il menù \"Nuova richiesta\"");
}

bool ElencoPresente(const QString& CodFisc, const QStringList& Righe) {
    if (EsisteElencoImmobili(CodiceFiscaleRealeDaChiave(CodFisc)))
        return true;
    ViewMessaggio(Righe, {}, mtInformation);
    return false;
}

QString TitoloRintraccio() {
    return PrgConf.AppInfo.Titolo;
}

// ---------------------------------------------------------------------------------------------

bool AggiornaDaRintraccioImmobili(const TTipoImmobili& Tipo, const QString& CodFisc, int Elemento, int IdRes) {
    if (!ElencoPresente(CodFisc, {QStringLiteral("Elenco immobili da visura non presente in tabella"),
                                  QStringLiteral("Per popolare la tabella elenco terreni/fabbricati,"),
                                  QStringLiteral("è necessario effettuare l'operazione di acquisto elenco immobili,"),
                                  ComandoNuovaRichiesta()}))
        return false;
    const std::unique_ptr<TElencoImmobili> elenco = GetElencoImmobili(CodFisc, Tipo.Elenco());
    if (!elenco) {
        ViewMessaggioStr(Tipo.NessunoInVisura(), {}, mtInformation);
        return false;
    }
    const TQueryAperta q(CreaElencoImmobiliConElementoCorrispondente(CodFisc, elenco->ListaImmobili, IdRes, Tipo.Elenco()));
    if (!q)
        return false;
    // The grid returns its first column: the row's position, since elements repeat ("Nuovo").
    TGrigliaSelezione griglia;
    griglia.Caption = QStringLiteral("Aggiorna ") + Tipo.Nome() + QStringLiteral(" da elenco visura catastale - ") +
                      QStringLiteral("Ultima visura effettuata il: ") + elenco->Info.Transazione.Data;
    griglia.Campi = QStringList{QStringLiteral("riga")} + q->NomiCampi();
    griglia.Didascalie = griglia.Campi;
    QList<QStringList> righe;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList riga{QString::number(q->RecNo())};
        for (int i = 0; i < q->FieldCount(); ++i)
            riga << q->Fields(i)->AsString();
        if (Elemento != 0 && griglia.ValoreIniziale.isEmpty() &&
            q->FieldByName(QStringLiteral("Elemento_corrispondente"))->AsString().trimmed() == QString::number(Elemento))
            griglia.ValoreIniziale = riga.front();
        righe << riga;
    }
    QString scelta;
    if (!ServiziEsterni().ViewDBGridFormDefWidth(griglia, righe, scelta) || scelta.isEmpty())
        return false;
    q->SetRecNo(scelta.toInt());
    for (const TCopia& c : Tipo.Copie())
        if (const std::optional<QString> valore = Converti(c, TestoCampo(q->FindField(c.Origine))))
            ImpostaCampoMascheraDaNome(c.Colonna, *valore);
    return true;
}

// ---------------------------------------------------------------------------------------------

// The columns an import fills, in order: the kind's copies, for lands the market value (the
// owner's income again), the two flags; each with its definition in the table (null: the table
// lacks it). Looked up once, not at every row.
struct TColonneImport {
    QStringList Nomi;
    std::vector<const TCampoDef*> Definizioni;
    int ValoreVenale = -1; // the market value's place, and the copy it repeats
    int OrigineValoreVenale = -1;
    int Flag = 0;          // the place of the first flag

    TColonneImport(const TTipoImmobili& Tipo, const TListaCampiDef& Campi) {
        const std::vector<TCopia>& copie = Tipo.Copie();
        for (const TCopia& c : copie) {
            if (c.Colonna == QLatin1String("valoredom"))
                OrigineValoreVenale = int(Nomi.size());
            Nomi << c.Colonna;
        }
        if (!Tipo.Fabbricati) {
            ValoreVenale = int(Nomi.size());
            Nomi << QStringLiteral("valorevena");
        }
        Flag = int(Nomi.size());
        Nomi << QStringLiteral("soggirpef") << QStringLiteral("soggici");
        for (const QString& n : std::as_const(Nomi)) {
            const auto def = std::find_if(Campi.cbegin(), Campi.cend(), [&n](const TCampoDef& d) {
                return d.Nome.compare(n, Qt::CaseInsensitive) == 0;
            });
            Definizioni.push_back(def == Campi.cend() ? nullptr : &*def);
        }
    }
    // The names of the columns whose bits Presenti sets.
    QStringList Di(quint32 Presenti) const {
        QStringList n;
        for (int i = 0; i < Nomi.size(); ++i)
            if (Presenti & (1u << i))
                n << Nomi[i];
        return n;
    }
};

// One ticked cadastral row ready to be written: the element it updates (0: a new one), the
// columns it fills (a bit for each of the import's columns: a share that cannot be read leaves
// its columns out) and their values, checked against the table's columns.
struct TRigaImport {
    int Elemento = 0;
    quint32 Colonne = 0;
    QVariantList Valori;
};

// Digits with an optional sign and one decimal separator between digits ("-12", "1234,56"), short
// enough to be finite.
bool DecimaleSemplice(const QString& Testo) {
    if (Testo.size() > 300)
        return false;
    qsizetype i = Testo.startsWith(u'-') ? 1 : 0;
    const qsizetype inizio = i;
    bool separatore = false;
    for (; i < Testo.size(); ++i) {
        const QChar c = Testo[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            continue;
        if (separatore || (c != u',' && c != u'.') || i == inizio || i + 1 == Testo.size())
            return false;
        separatore = true;
    }
    return i > inizio;
}

// The value as the column stores it; false (with the reason) when it does not fit.
bool ValoreColonna(const TCampoDef& Def, const QString& Testo, QVariant& Valore, QString& Motivo) {
    switch (Def.Tipo) {
    case tcText:
        if (Def.Size > 0 && Testo.size() > Def.Size) {
            Motivo = QStringLiteral("valore troppo lungo (massimo %1 caratteri)").arg(Def.Size);
            return false;
        }
        Valore = Testo;
        return true;
    case tcFloat:
    case tcExtended:
    case tcPercent:
    case tcInteger: {
        if (Testo.isEmpty()) {
            Valore = QVariant();
            return true;
        }
        // Nearly every value is plain digits, told at once; any other text goes through the
        // general conversion.
        if (!DecimaleSemplice(Testo)) {
            bool ok = false;
            const double n = QString(Testo).replace(u',', u'.').toDouble(&ok);
            if (!ok || !std::isfinite(n)) {
                Motivo = QStringLiteral("valore non numerico");
                return false;
            }
        }
        // The exact digits, never a binary fraction, reach the decimal column.
        Valore = QString(Testo).replace(u',', u'.');
        return true;
    }
    default:
        Valore = Testo;
        return true;
    }
}

// The ticked rows, every value checked before anything is written; false after the message that
// names the first row and column that cannot be written.
bool PreparaRighe(const TTipoImmobili& Tipo, TDataSet* Selezione, const TColonneImport& Colonne,
                  std::vector<TRigaImport>& Righe) {
    // The list's fields, found once: every row has the same.
    const std::vector<TCopia>& copie = Tipo.Copie();
    std::vector<const TCampo*> origini;
    origini.reserve(copie.size());
    for (const TCopia& c : copie)
        origini.push_back(Selezione->FindField(c.Origine));
    const TCampo* spunta = Selezione->FindField(QStringLiteral("camposelezione"));
    const TCampo* corrispondente = Selezione->FindField(QStringLiteral("Elemento_corrispondente"));
    TConversioniFatte fatte;
    std::vector<QString> testi(Colonne.Nomi.size());
    for (Selezione->First(); !Selezione->Eof(); Selezione->Next()) {
        if (!spunta || !spunta->Valore().toBool())
            continue;
        TRigaImport r;
        bool ok = false;
        r.Elemento = TestoCampo(corrispondente).toInt(&ok);
        if (!ok)
            r.Elemento = 0;
        for (size_t i = 0; i < copie.size(); ++i)
            if (std::optional<QString> v = Converti(copie[i], TestoCampo(origini[i]), &fatte)) {
                testi[i] = std::move(*v);
                r.Colonne |= 1u << i;
            }
        if (Colonne.ValoreVenale >= 0) {
            testi[Colonne.ValoreVenale] = testi[Colonne.OrigineValoreVenale];
            r.Colonne |= 1u << Colonne.ValoreVenale;
        }
        for (const int f : {Colonne.Flag, Colonne.Flag + 1}) {
            testi[f] = QStringLiteral("X");
            r.Colonne |= 1u << f;
        }
        r.Valori.reserve(Colonne.Nomi.size());
        for (int i = 0; i < Colonne.Nomi.size(); ++i) {
            if (!(r.Colonne & (1u << i)))
                continue;
            const TCampoDef* def = Colonne.Definizioni[i];
            QVariant valore;
            QString motivo;
            if (!def)
                motivo = QStringLiteral("colonna assente nella tabella");
            if (!def || !ValoreColonna(*def, testi[i], valore, motivo)) {
                ViewMessaggio({QStringLiteral("Importazione non eseguita: nessun elemento è stato scritto."), QString(),
                               QStringLiteral("Riga %1, colonna %2: ").arg(Selezione->RecNo()).arg(Colonne.Nomi[i]) + motivo,
                               QStringLiteral("Valore: ") + testi[i]},
                              {}, mtError);
                return false;
            }
            r.Valori << std::move(valore);
        }
        Righe.push_back(std::move(r));
    }
    return true;
}

// The new identifiers of the rows an import adds to a return, drawn as NuovoIdImmobile draws
// them: never one the return holds in this year's or last year's table. Those are read once, not
// counted twice per new row.
class TNuoviIdImmobili {
public:
    // Raises when a table that is there cannot be read.
    TNuoviIdImmobili(const TTabellaImmobili& Tabella, const QString& Key1) : FFabbricati(Tabella.IdRes == TabellaFabbricati().IdRes) {
        const QString Campo = QString::fromLatin1(Tabella.CampoId);
        for (const QString& t : {NomeTabellaImmobili(Tabella), NomeTabellaImmobiliPrecedente(Tabella)}) {
            if (t.isEmpty() || !UniDB->EsisteTabella(t, false))
                continue;
            const TQueryAperta q(EseguiQuery(QStringLiteral("select ") + Campo + QStringLiteral(" from ") + t +
                                             QStringLiteral(" where key1 = ") + Letterale(Key1)));
            if (!q)
                throw EUniError(QStringLiteral("Identificativi non leggibili dalla tabella ") + t);
            for (q->First(); !q->Eof(); q->Next())
                FUsati.insert(q->Fields(0)->AsString().trimmed().toUpper());
        }
    }
    QString Nuovo() {
        for (;;) {
            const QString id = FFabbricati ? GeneraIdFabbricato() : GeneraIdTerreno();
            if (!FUsati.contains(id.toUpper())) {
                FUsati.insert(id.toUpper());
                return id;
            }
        }
    }

private:
    bool FFabbricati;
    QSet<QString> FUsati;
};

// New rows go several to a statement: each statement costs a preparation, on PostgreSQL a round
// trip too. But few: PostgreSQL plans a many-row insert into a table as wide as the property
// tables anew at each run, in a time that grows faster than its rows (into the buildings table a
// hundred rows took some 27 ms to plan, ten rows a quarter of a millisecond), far more than the
// round trips the larger statements save.
constexpr int RighePerInsert = 10;

// The statements of an import, in the engine's text with "?" for every value: made once for each
// set of columns (and of rows, for an insert), not written and split again at every row.
class TIstruzioniImport {
public:
    TIstruzioniImport(const QString& Tabella, const QString& CampoId, const TColonneImport& Colonne)
        : FTabella(Tabella), FCampoId(CampoId), FColonne(Colonne) {}

    // "update <table> set a = ?, b = ? where key1 = ? and key2 = ?"
    const QString& Aggiornamento(quint32 Presenti) {
        auto fatta = FAggiornamenti.constFind(Presenti);
        if (fatta == FAggiornamenti.constEnd())
            fatta = FAggiornamenti.insert(Presenti, QStringLiteral("update ") + FTabella + QStringLiteral(" set ") +
                                                        FColonne.Di(Presenti).join(QStringLiteral(" = ?, ")) +
                                                        QStringLiteral(" = ? where key1 = ? and key2 = ?"));
        return *fatta;
    }
    // "insert into <table> (key1, key2, <id>, a, b) values (?, ?, ?, ?, ?), ..." of Righe rows.
    const QString& Inserimento(quint32 Presenti, int Righe) {
        const quint64 chiave = quint64(Presenti) << 32 | quint32(Righe);
        auto fatta = FInserimenti.constFind(chiave);
        if (fatta == FInserimenti.constEnd()) {
            const QStringList colonne = QStringList{QStringLiteral("key1"), QStringLiteral("key2"), FCampoId} + FColonne.Di(Presenti);
            const QString riga = u'(' + QStringList(colonne.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
            fatta = FInserimenti.insert(chiave, QStringLiteral("insert into ") + FTabella + QStringLiteral(" (") +
                                                    colonne.join(QStringLiteral(", ")) + QStringLiteral(") values ") +
                                                    QStringList(Righe, riga).join(QStringLiteral(", ")));
        }
        return *fatta;
    }

private:
    QString FTabella;
    QString FCampoId;
    const TColonneImport& FColonne;
    QHash<quint32, QString> FAggiornamenti;
    QHash<quint64, QString> FInserimenti;
};

// Runs one statement of the import; the rows it touched, -1 after the report.
int EseguiImport(const QString& Testo, const QVariantList& Valori, const QString& Funzione) {
    const TTestoSQL istruzione{Testo, Valori};
    int righe = 0;
    return UniDB->EseguiSQL(istruzione, [&Testo] { return Testo; }, righe, Funzione, true) ? righe : -1;
}

// The new rows of the same columns waiting for their insert.
struct TNuoveRighe {
    TIstruzioniImport& Istruzioni;
    QString Funzione;
    quint32 Colonne = 0;
    QVariantList Valori;
    int Righe = 0;

    // Writes the waiting rows; false when not all of them were written (reported).
    bool Scrivi() {
        if (Righe == 0)
            return true;
        const bool ok = EseguiImport(Istruzioni.Inserimento(Colonne, Righe), Valori, Funzione) == Righe;
        Valori.clear();
        Righe = 0;
        return ok;
    }
};

// Writes the rows in one transaction: all of them or, after a message, none.
bool ScriviRighe(const TTipoImmobili& Tipo, const QString& Tabella, const TColonneImport& Colonne, const QString& CodFisc,
                 int Elemento, std::vector<TRigaImport>& Righe, TNuoviIdImmobili& NuoviId, int& Massimo,
                 bool& ElementoAggiornato, TWaitForm* Attesa) {
    const QString funzione = Tipo.Fabbricati ? QStringLiteral("AggiungiFabbricatiDaElencoImmobili")
                                             : QStringLiteral("AggiungiTerreniDaElencoImmobili");
    TIstruzioniImport istruzioni(Tabella, QString::fromLatin1(Tipo.Tabella().CampoId), Colonne);
    int massimo = Massimo;
    bool aggiornato = false;
    TNuoveRighe nuove{istruzioni, funzione, 0, {}, 0};
    const bool scritte = UniDB->InTransazione([&] {
        for (TRigaImport& r : Righe) {
            if (r.Elemento != 0) {
                SetTextWaitForm(Attesa, 2, QStringLiteral("Aggiornamento elemento: ") + QString::number(r.Elemento));
                const int n = EseguiImport(istruzioni.Aggiornamento(r.Colonne), r.Valori + QVariantList{CodFisc, r.Elemento},
                                           funzione);
                if (n < 0)
                    return false;
                if (n == 0) {
                    ViewMessaggio({QStringLiteral("Elemento non trovato in fase di aggiornamento record"),
                                   QStringLiteral("Codice fiscale: ") + CodFisc,
                                   QStringLiteral("Elemento: ") + QString::number(r.Elemento)},
                                  {}, mtError);
                    return false;
                }
                if (r.Elemento == Elemento)
                    aggiornato = true;
                continue;
            }
            ++massimo;
            SetTextWaitForm(Attesa, 2, QStringLiteral("Creazione elemento: ") + QString::number(massimo));
            if ((r.Colonne != nuove.Colonne || nuove.Righe == RighePerInsert) && !nuove.Scrivi())
                return false;
            nuove.Colonne = r.Colonne;
            nuove.Valori << CodFisc << massimo << NuoviId.Nuovo();
            nuove.Valori += r.Valori;
            ++nuove.Righe;
        }
        return nuove.Scrivi();
    });
    if (!scritte)
        return false;
    Massimo = massimo;
    ElementoAggiornato = aggiornato;
    return true;
}

void AggiornaMaschera(int IdRes, int Massimo) {
    TMaskForm* maschera = MaskFormCorrente;
    if (!maschera || maschera->CurrIdRes != IdRes)
        return;
    maschera->LabelElementi.Testo = QStringLiteral("Totale elementi: ") + QString::number(Massimo);
    maschera->MaxInputElemento = Massimo + 1;
}

bool AggiungiDaElencoImmobili(const TTipoImmobili& Tipo, const QString& CodFisc, int Elemento, int IdRes,
                              bool& ElementoAggiornato) {
    ElementoAggiornato = false;
    // A verified return is never written: nothing is offered for it.
    if (!DichiarazioneScrivibile(CodFisc, (Tipo.Fabbricati ? QStringLiteral("Fabbricati") : QStringLiteral("Terreni")) +
                                              QStringLiteral(" non aggiunti dall'elenco della visura catastale")))
        return false;
    if (!ElencoPresente(CodFisc, {QStringLiteral("Elenco non presente in tabella"),
                                  QStringLiteral("Per popolare la tabella elenco terreni/fabbricati,"),
                                  QStringLiteral("è necessario effettuare l'operazione di rintraccio immobili"),
                                  ComandoNuovaRichiesta()}))
        return false;
    const QString tabella = NomeTabella(IdRes);
    if (tabella.isEmpty())
        return false;
    const std::unique_ptr<TElencoImmobili> elenco = GetElencoImmobili(CodFisc, Tipo.Elenco());
    if (!elenco) {
        ViewMessaggioStr(Tipo.NessunoInVisura(), {}, mtInformation);
        return false;
    }
    const TQueryAperta q(CreaElencoImmobiliConElementoCorrispondente(CodFisc, elenco->ListaImmobili, IdRes, Tipo.Elenco()));
    if (!q)
        return false;
    const TTabellaVirtualeAperta selezione(ViewSelectForm(
        TitoloRintraccio(), QStringLiteral("Aggiungi ") + Tipo.Nome() + QStringLiteral(" da elenco visura catastale"), {},
        {}, q, {}, true, QStringLiteral("Ultima visura effettuata il: ") + elenco->Info.Transazione.Data,
        QStringLiteral("Elemento_corrispondente"), Elemento != 0 ? QString::number(Elemento) : QString()));
    if (!selezione)
        return false;
    const QString plurale = Tipo.Fabbricati ? QStringLiteral("I fabbricati") : QStringLiteral("I terreni");
    if (ViewQueryMessaggioRigheEtichette({plurale + QStringLiteral(" non presenti nell'archivio verranno inseriti."), QString(),
                                          QStringLiteral("Mentre le informazioni degli elementi già presenti saranno aggiornate."),
                                          QString(), QStringLiteral("Si vuole proseguire?")},
                                         TitoloRintraccio(), mtConfirmation, {mbYes, mbNo}, mbYes,
                                         {QStringLiteral("Si"), QStringLiteral("No")}) != mrYes)
        return false;
    const TListaCampiDef campi = UniDB->GetListaCampiTabella(tabella);
    const TColonneImport colonne(Tipo, campi);
    std::vector<TRigaImport> righe;
    if (!PreparaRighe(Tipo, selezione, colonne, righe))
        return false;
    if (righe.empty()) {
        ViewMessaggioStr(QStringLiteral("Nessun elemento selezionato"), {}, mtInformation);
        return false;
    }
    int massimo = EseguiSQLMax(tabella, QStringLiteral("key2"), QStringLiteral("key1=") + Letterale(CodFisc), 0).toInt();
    // The table lock that other workstations respect while the rows are written.
    const TTabellaAperta lock(LockTabella(tabella, QStringLiteral("Aggiornamento record: ") + CodFisc, false, true, true, false));
    if (!lock)
        return false;
    // Read under the lock: no other workstation adds an identifier meanwhile.
    TNuoviIdImmobili nuoviId(Tipo.Tabella(), CodFisc);
    TWaitForm* attesa = CreateWaitForm(QStringLiteral("Creazione nuovi elementi da elenco visura"));
    const bool scritte = ScriviRighe(Tipo, tabella, colonne, CodFisc, Elemento, righe, nuoviId, massimo, ElementoAggiornato, attesa);
    FreeWaitForm(attesa);
    if (!scritte)
        return false;
    // The rows are the return's, computed as the mask's save computes them, and what reads them
    // follows as when the mask closes (a mask open on them reloads the current element itself).
    const TEsitoQuadriScritti calcolo = CalcolaQuadriScritti(CodFisc, {IdRes});
    AggiornaMaschera(IdRes, massimo);
    QStringList esito{QStringLiteral("Operazione di importazione completata"),
                      QStringLiteral("Totale elementi aggiunti: ") + QString::number(righe.size())};
    // The cadastre does not say a parcel's kind for IMU (farm land, a direct farmer's, a building
    // area): the parcels left without one are named, each to be completed before its IMU is
    // computed. A failed read was reported by the routine.
    const QStringList senzaTipo = Tipo.Fabbricati ? QStringList{} : TerreniSenzaTipoImu(CodFisc).value_or(QStringList{});
    for (const QStringList& parte : {senzaTipo, calcolo.NonCalcolati, calcolo.Avvisi})
        if (!parte.isEmpty())
            esito << QString() << parte;
    ViewMessaggio(esito, {}, senzaTipo.isEmpty() && calcolo.Vuoto() ? mtInformation : mtWarning);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString QuotaDaTitolarita(const QString& Testo) {
    // A date in the title ("dal 01/01/2020") is no share.
    static const QRegularExpression data(QStringLiteral("\\d{1,2}/\\d{1,2}/\\d{2,4}"));
    static const QRegularExpression frazione(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)"));
    const QString senzaDate = QString(Testo).remove(data);
    const QRegularExpressionMatch m = frazione.match(senzaDate);
    if (!m.hasMatch())
        return {};
    const double numeratore = m.captured(1).toDouble();
    const double denominatore = m.captured(2).toDouble();
    if (numeratore == 0 || denominatore == 0)
        return {};
    double quota = numeratore / denominatore * 100;
    if (quota > 100)
        quota = 0;
    return QString::number(quota, 'g', 15).replace(u'.', u',');
}

void ImpostaCampoMascheraDaNome(const QString& NomeCampo, const QString& Testo) {
    const int idMask = GetIdMaskDaNomeCampo(NomeCampo);
    if (idMask < 0)
        return;
    if (TMaskObj* campo = GetMaskObj(idMask, false))
        campo->SetAsString(Testo);
}

bool AggiornaElencoImmobili(const QString& CodFisc) {
    try {
        QString codice = CodiceFiscaleRealeDaChiave(CodFisc);
        if (codice.isEmpty()) {
            if (ViewInputMessaggio(QStringLiteral("Inserire codice fiscale"), TitoloRintraccio(), codice, 0, {}, 2, {2, 3},
                                   2, {}, {}) != mrOk ||
                codice.trimmed().isEmpty() ||
                !ServiziEsterni().ControllaCodiceFiscale(codice.trimmed(), QString(), QString(), false))
                return false;
        }
        codice = CodiceFiscaleRintraccio(codice);
        if (codice.isEmpty())
            return false;
        const TImpostazioniPrepagato impostazioni = LeggiImpostazioniPrepagato();
        if (const QStringList mancano =
                RintraccioNonConfigurato(impostazioni, QStringLiteral("ChiaveVelmor"), impostazioni.ChiaveVelmor);
            !mancano.isEmpty()) {
            ViewMessaggio(mancano, {}, mtError);
            return false;
        }
        TWaitForm* attesa = CreateWaitForm(QStringLiteral("Rintraccio immobili"));
        const auto fine = qScopeGuard([&] { FreeWaitForm(attesa); });
        const QString nomeFile = QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("ri_") + codice + QStringLiteral(".xml"));
        TWebServiceElencoImmobili client(attesa);
        SetTextWaitForm(attesa, 1, QStringLiteral("Rintraccio immobili per: ") + codice);
        SetTextWaitForm(attesa, 2, QStringLiteral("Verifica connessione"));
        if (!client.CheckConnection())
            return false;
        SetTextWaitForm(attesa, 3, QStringLiteral("Verifica versione"));
        if (!client.CheckVersion(QStringLiteral("1.0.0.0")))
            return false;
        SetTextWaitForm(attesa, 4, QStringLiteral("Rintraccio immobili in corso... (tempo massimo di attesa 2 minuti)"));
        if (!client.RintraccioImmobiliVelmor(impostazioni.CodiceCliente, codice, nomeFile))
            return false;
        SetTextWaitForm(attesa, 7, QString());
        const QString dataOra = FormattaDataOraCompatta(false, Adesso());
        QFile file(nomeFile);
        if (!file.open(QIODevice::ReadOnly)) {
            ViewMessaggio({QStringLiteral("Impossibile leggere il file: ") + nomeFile, file.errorString()}, {}, mtError);
            return false;
        }
        const QString testo = QString::fromUtf8(file.readAll());
        if (testo.isEmpty())
            return false;
        SetTextWaitForm(attesa, 5, QStringLiteral("Aggiornamento tabella elenco immobili"));
        if (!AggiornaTabellaElencoImmobili(codice, testo, dataOra))
            return false;
        int terreni = 0;
        int fabbricati = 0;
        const bool contati = GetCountElencoImmobili(codice, terreni, fabbricati);
        ViewMessaggio({QStringLiteral("Unità immobiliari trovate:"), QStringLiteral("Terreni ") + QString::number(terreni),
                       QStringLiteral("Fabbricati ") + QString::number(fabbricati)},
                      {}, mtInformation);
        return contati;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaElencoImmobili"));
        return false;
    }
}

TUniQuery* CreaElencoImmobiliConElementoCorrispondente(const QString& CodFisc, TDataSet* Elenco, int IdRes, int Tipo) {
    const QString tabella = NomeTabella(IdRes);
    if (tabella.isEmpty() || !Elenco)
        return nullptr;
    const QString temporanea = u'#' + FormattaDataOraCompatta(true, Adesso());
    try {
        // The copy carries each row's position: an engine may give updated rows back in another
        // order, and the list is shown and imported in the provider's.
        const TTabellaVirtualeAperta copia(CreaTabellaVirtualeDaDataSet(Elenco, false));
        if (!copia || !UniDB->AggiungiCampoTabellaVirtuale(copia, QStringLiteral("riga_elenco"), tcInteger, 0))
            return nullptr;
        int riga = 0;
        for (copia->First(); !copia->Eof(); copia->Next()) {
            copia->Edit();
            copia->FieldByName(QStringLiteral("riga_elenco"))->SetValue(++riga);
            copia->Post();
        }
        if (!CreaTabellaTempDaDataSet(copia, temporanea))
            return nullptr;
        const auto elimina = qScopeGuard([&] { UniDB->EliminaTabella(temporanea); });
        const TTipoImmobili tipo{Tipo == ElencoFabbricati};
        QStringList condizioni{QStringLiteral("b.key1 = ") + Letterale(CodFisc)};
        for (const QString& c : tipo.Corrispondenze())
            condizioni << Condizione(c);
        const QString da = QStringLiteral(" from ") + tabella + QStringLiteral(" b where ") +
                           condizioni.join(QStringLiteral(" and "));
        // Of two rows with the same identifiers the lowest element wins.
        if (!EseguiSQL(QStringLiteral("update ") + temporanea +
                       QStringLiteral(" as a set elemento_corrispondente = (select min(b.key2)") + da +
                       QStringLiteral(") where exists (select 1") + da + u')') ||
            !EseguiSQL(QStringLiteral("update ") + temporanea +
                       QStringLiteral(" set elemento_corrispondente = \"Nuovo\" where coalesce(elemento_corrispondente, \"\") = \"\"")))
            return nullptr;
        return EseguiQuery(QStringLiteral("select ") + Elenco->NomiCampi().join(QStringLiteral(", ")) +
                           QStringLiteral(" from ") + temporanea + QStringLiteral(" order by riga_elenco"));
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaElencoImmobiliConElementoCorrispondente"),
                                  {QStringLiteral("Codice fiscale: ") + CodFisc, QStringLiteral("Nome tabella: ") + tabella});
        return nullptr;
    }
}

bool AggiornaTerrenoDaRintraccioImmobili(const QString& CodFisc, int Elemento, int IdRes) {
    try {
        return AggiornaDaRintraccioImmobili(TTipoImmobili{false}, CodFisc, Elemento, IdRes);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaTerrenoDaRintraccioImmobili"));
        return false;
    }
}

bool AggiornaFabbricatoDaRintraccioImmobili(const QString& CodFisc, int Elemento, int IdRes) {
    try {
        return AggiornaDaRintraccioImmobili(TTipoImmobili{true}, CodFisc, Elemento, IdRes);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaFabbricatoDaRintraccioImmobili"));
        return false;
    }
}

bool AggiungiTerreniDaElencoImmobili(const QString& CodFisc, int Elemento, int IdRes, bool& ElementoAggiornato) {
    try {
        return AggiungiDaElencoImmobili(TTipoImmobili{false}, CodFisc, Elemento, IdRes, ElementoAggiornato);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiungiTerreniDaElencoImmobili"),
                                  {QStringLiteral("Codice fiscale: ") + CodFisc, QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return false;
    }
}

bool AggiungiFabbricatiDaElencoImmobili(const QString& CodFisc, int Elemento, int IdRes, bool& ElementoAggiornato) {
    try {
        return AggiungiDaElencoImmobili(TTipoImmobili{true}, CodFisc, Elemento, IdRes, ElementoAggiornato);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiungiFabbricatiDaElencoImmobili"),
                                  {QStringLiteral("Codice fiscale: ") + CodFisc, QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return false;
    }
}

void RegistraServiziRintraccioImmobili() {
    PrgConf.RintraccioImmobili.IdResTerreni = TabellaTerreni().IdRes;
    PrgConf.RintraccioImmobili.IdResFabbricati = TabellaFabbricati().IdRes;
    PrgConf.ElencoVariazioniImmobili.IdResTerreni = TabellaTerreni().IdRes;
    PrgConf.ElencoVariazioniImmobili.IdResFabbricati = TabellaFabbricati().IdRes;
    TServiziEsterni& s = ServiziEsterni();
    s.AggiornaElencoImmobili = AggiornaElencoImmobili;
    s.AggiornaDaRintraccioImmobili = [](bool Fabbricato, const QString& CodFisc, int Elemento, int IdRes) {
        return Fabbricato ? AggiornaFabbricatoDaRintraccioImmobili(CodFisc, Elemento, IdRes)
                          : AggiornaTerrenoDaRintraccioImmobili(CodFisc, Elemento, IdRes);
    };
    s.AggiungiDaElencoImmobili = [](bool Fabbricati, const QString& CodFisc, int Elemento, int IdRes, bool& Aggiornato) {
        return Fabbricati ? AggiungiFabbricatiDaElencoImmobili(CodFisc, Elemento, IdRes, Aggiornato)
                          : AggiungiTerreniDaElencoImmobili(CodFisc, Elemento, IdRes, Aggiornato);
    };
    s.OpenElencoVariazioniImmobiliForm = OpenElencoVariazioniImmobiliForm;
}
