#include "telematic/LibPdfDaTelematico.h"

#include "database/definizioni/LibFileTabelle.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

int ContatorePagine = 0;

namespace {

constexpr int LunghezzaRecordB = 1900;
constexpr int LunghezzaCodice = 8;

QDir CartellaLavoro() {
    return QDir(PrgConf.Dirs.Temp);
}

// A name that stays a file of the work folder: a key with a separator or a dot-only name would
// reach another folder.
bool NomeSemplice(const QString& Nome) {
    return !Nome.isEmpty() && !Nome.contains(u'/') && !Nome.contains(u'\\') && Nome != QStringLiteral(".") &&
           Nome != QStringLiteral("..");
}

// The work folder's file of that name, whatever the case of its letters; empty when there is none.
QString TrovaFile(const QString& Nome) {
    if (!NomeSemplice(Nome))
        return {};
    const QDir Cartella = CartellaLavoro();
    const QString Esatto = Cartella.filePath(Nome);
    if (QFileInfo(Esatto).isFile())
        return Esatto;
    // Compared one by one: a key is never taken as a pattern.
    for (const QString& f : Cartella.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(Nome, Qt::CaseInsensitive) == 0)
            return Cartella.filePath(f);
    return {};
}

QString NomeComodo(const QString& CodFisc, const QString& Estensione) {
    return CodFisc + u'.' + Estensione;
}

// The bytes of the scratch file; nothing when it is not there. Raises when it cannot be read.
std::optional<QByteArray> LeggiComodo(const QString& CodFisc, const QString& Estensione) {
    const QString Percorso = TrovaFile(NomeComodo(CodFisc, Estensione));
    if (Percorso.isEmpty())
        return std::nullopt;
    QFile f(Percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Impossibile leggere il file: ") + Percorso + QStringLiteral(" ") + f.errorString());
    return f.readAll();
}

// One item line: "module|CODE1234piece|". Lines without "|" or whose module is not a number are
// no items.
struct TRigaVoce {
    int Modulo = 0;
    QString Codice;
    QString Pezzo;
};
std::optional<TRigaVoce> LeggiRiga(QStringView Riga) {
    if (Riga.endsWith(u'\r'))
        Riga.chop(1);
    const qsizetype Barra = Riga.indexOf(u'|');
    if (Barra < 0)
        return std::nullopt;
    bool Ok = false;
    const int Modulo = Riga.left(Barra).trimmed().toInt(&Ok, 10);
    if (!Ok)
        return std::nullopt;
    const QStringView Resto = Riga.mid(Barra + 1);
    TRigaVoce v;
    v.Modulo = Modulo;
    v.Codice = Resto.left(LunghezzaCodice).toString();
    QStringView Pezzo = Resto.mid(LunghezzaCodice);
    Pezzo.chop(1);
    if (Pezzo.startsWith(u'+'))
        Pezzo = Pezzo.mid(1);
    v.Pezzo = Pezzo.toString();
    return v;
}

// Every item line of the file, in file order.
template <typename F> void PerOgniVoce(const QByteArray& Dati, F&& Visita) {
    const QString Testo = DecodificaCp1252(Dati);
    for (const QStringView Riga : QStringView(Testo).split(u'\n'))
        if (const std::optional<TRigaVoce> v = LeggiRiga(Riga))
            Visita(*v);
}

QString ChiaveVoce(int Modulo, const QString& Codice) {
    return QString::number(Modulo) + u'|' + Codice;
}

QString PosizioniPdf(const QByteArray& Record, int Inizio, int Lunghezza) {
    if (Inizio < 1 || Lunghezza <= 0)
        return {};
    QString t = DecodificaCp1252(Record.left(LunghezzaRecordB).mid(Inizio - 1, Lunghezza));
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

// The scratch files of one taxpayer as one page reads them: each file read once, however many
// fields of the layout look into it.
class TFileComodo {
public:
    explicit TFileComodo(QString CodFisc) : FCodFisc(std::move(CodFisc)) {}

    QString Voce(const QString& Estensione, const QString& Codice, int Modulo) {
        return Voci(Estensione).value(ChiaveVoce(Modulo, Codice));
    }
    QString Posizionale(const QString& Estensione, int Inizio, int Lunghezza) {
        return PosizioniPdf(Record(Estensione), Inizio, Lunghezza);
    }

private:
    const QHash<QString, QString>& Voci(const QString& Estensione) {
        const QString k = Estensione.toUpper();
        auto it = FVoci.find(k);
        if (it == FVoci.end()) {
            QHash<QString, QString> v;
            PerOgniVoce(Record(Estensione), [&](const TRigaVoce& r) { v[ChiaveVoce(r.Modulo, r.Codice)] += r.Pezzo; });
            it = FVoci.emplace(k, std::move(v)).first;
        }
        return it->second;
    }
    const QByteArray& Record(const QString& Estensione) {
        const QString k = Estensione.toUpper();
        auto it = FDati.find(k);
        if (it == FDati.end())
            it = FDati.emplace(k, LeggiComodo(FCodFisc, Estensione).value_or(QByteArray())).first;
        return it->second;
    }

    QString FCodFisc;
    std::map<QString, QByteArray> FDati;
    std::map<QString, QHash<QString, QString>> FVoci;
};

// "NMOD", "NMOD2" ... "NMOD10" and the like: the stem followed by nothing or by 2 to 10.
bool NomeNumerato(const QString& Nome, const QString& Radice) {
    if (!Nome.startsWith(Radice, Qt::CaseInsensitive))
        return false;
    const QString Resto = Nome.mid(Radice.size());
    if (Resto.isEmpty())
        return true;
    bool Ok = false;
    const int n = Resto.toInt(&Ok);
    return Ok && n >= 2 && n <= 10 && Resto == QString::number(n);
}

QString Valore(TFileComodo& File, const TFilpdf& f, const QString& CodFisc, int Modulo, const QString& Precedente) {
    switch (f.TipoRecord) {
    case 0:
        return File.Voce(f.PosTipo, f.Nome, Modulo);
    case 1:
        return File.Posizionale(f.PosTipo, f.PosStart, f.PosLen);
    case 2:
        return FiltroCostruzione(CodFisc, f.Nome, Modulo);
    default:
        // Not expected in the layouts: the value of the section before stays.
        return Precedente;
    }
}

TFilpdf LeggiSezione(const TIniFile::TSezione& s) {
    TFilpdf f;
    f.Nome = s.Nome;
    f.TipoRecord = s.ReadInteger(QStringLiteral("Tipo Record"));
    f.PosTipo = s.ReadString(QStringLiteral("Pos Tipo"));
    f.TipoCampo = s.ReadInteger(QStringLiteral("Tipo Campo"));
    f.PosStart = s.ReadInteger(QStringLiteral("Pos Start"));
    f.PosLen = s.ReadInteger(QStringLiteral("Pos Len"));
    f.Spazi = s.ReadInteger(QStringLiteral("Spazi"));
    f.NomeCampoPdf = s.ReadString(QStringLiteral("Nome Campo PDF"));
    f.Filtro = s.ReadString(QStringLiteral("Filtro"));
    f.NonTestareSeCompilato = s.ReadString(QStringLiteral("Test"));
    f.Confronto.Tipo = s.ReadInteger(QStringLiteral("Tipo"));
    for (int n = 1; n <= 20; ++n) {
        f.Confronto.Valore[size_t(n - 1)] = s.ReadString(QStringLiteral("Val ") + QString::number(n));
        f.Confronto.NomeCampoPdf[size_t(n - 1)] = s.ReadString(QStringLiteral("Nome Campo PDF ") + QString::number(n));
    }
    return f;
}

enum TAllineamentoPdf : quint8 { SinistraPdf = 0, CentroPdf = 1, DestraPdf = 2 };

void Scrivi(const QString& Campo, const QString& Valore, bool Spaziato, quint8 Allineamento, int Dimensione,
            bool Adatta) {
    EseguiServizio(&TServiziProgramma::FastScrivodatopdf, Campo, Valore, Spaziato, Allineamento, Dimensione, Adatta,
                   quint8(0));
}

bool SoloZeri(const QString& Testo) {
    return !Testo.isEmpty() && Testo.count(u'0') == Testo.size();
}

// dd mm yyyy from ddmmyyyy.
QString DataSpaziata(const QString& d) {
    return d.left(2) + u' ' + d.mid(2, 2) + u' ' + d.mid(4);
}

// Kinds 5 and 7: only a date of eight characters, and not "00000000".
std::optional<QString> DataRigorosa(const QString& Valore) {
    QString v = Valore;
    while (v.startsWith(u' '))
        v.remove(0, 1);
    if (v == QStringLiteral("00000000") || v.size() != 8)
        return std::nullopt;
    return v;
}

// The widths of the page's fields, from the coordinates beside its base, and the texts that were
// wider than their field.
struct TCampiPagina {
    QHash<QString, double> Larghezze;
    QStringList TroppoLunghi;
};

TCampiPagina LeggiCampiPagina(const QString& FilePdf) {
    TCampiPagina c;
    const QFileInfo Pdf(FilePdf);
    const TIniFile Coordinate(Pdf.dir().filePath(Pdf.completeBaseName() + QStringLiteral(".ini")));
    for (const TIniFile::TSezione& s : Coordinate.Sezioni())
        for (const TIniFile::TVoce& v : s.Voci) {
            const QStringList m = v.Valore.split(u';');
            if (m.size() > 2 && !c.Larghezze.contains(v.Chiave.toUpper()))
                c.Larghezze.insert(v.Chiave.toUpper(), std::abs(StrToFloatDef(m[2].trimmed(), 0)));
        }
    return c;
}

// A text wider than its field is shrunk into it, and named, instead of running into its neighbours.
// The values' font is Courier: every character is 0.6 of the size wide, the page layer leaves 2
// points at the side the text starts from.
void StampaTesto(const TFilpdf& f, const QString& Valore, int Dimensione, TCampiPagina& Campi) {
    if (SoloZeri(Valore))
        return;
    QString v = Valore;
    const qsizetype Minore = v.indexOf(u'<');
    if (Minore >= 0)
        v[Minore] = u' ';
    const bool Spaziato = f.Spazi > 0;
    const double Larghezza = Spaziato ? 0.6 * 12 * 2 * double(v.size()) : 0.6 * Dimensione * double(v.size());
    const auto Campo = Campi.Larghezze.constFind(f.NomeCampoPdf.toUpper());
    const bool Lungo = Campo != Campi.Larghezze.cend() && Larghezza + 2 > *Campo;
    if (Lungo)
        Campi.TroppoLunghi << f.NomeCampoPdf + QStringLiteral(": ") + v;
    Scrivi(f.NomeCampoPdf, v, Spaziato, v.size() < 3 ? CentroPdf : SinistraPdf, Dimensione, Lungo);
}

void StampaValore(const TFilpdf& f, const QString& Valore, TCampiPagina& Campi) {
    const bool Spaziato = f.Spazi > 0;
    switch (f.TipoCampo) {
    case 0: {
        QString v = TogliZeriIniziali(Valore).trimmed();
        if (v.startsWith(u','))
            v.prepend(u'0');
        if (!v.isEmpty())
            Scrivi(f.NomeCampoPdf, v, Spaziato, DestraPdf, 10, true);
        break;
    }
    case 1:
        StampaTesto(f, Valore, 10, Campi);
        break;
    case 2:
        if (!SoloZeri(Valore))
            Scrivi(f.NomeCampoPdf, Valore.size() == 8 ? DataSpaziata(Valore) : Valore, false, CentroPdf, 12,
                   false);
        break;
    case 3:
        for (size_t n = 0; n < f.Confronto.Valore.size(); ++n) {
            const QString& Cercato = f.Confronto.Valore[n];
            if (!Cercato.isEmpty() && Valore.contains(Cercato))
                Scrivi(f.Confronto.NomeCampoPdf[n], f.Confronto.Tipo == 0 ? QStringLiteral("X") : Valore,
                       false, DestraPdf, 10, false);
        }
        break;
    case 4: {
        const QString v = Valore.trimmed();
        if (v == QStringLiteral("1") || v == QStringLiteral("2") || v == QStringLiteral("3"))
            Scrivi(f.NomeCampoPdf, QStringLiteral("X"), false, DestraPdf, 10, false);
        break;
    }
    case 5:
        if (const std::optional<QString> d = DataRigorosa(Valore))
            Scrivi(f.NomeCampoPdf, DataSpaziata(*d), false, CentroPdf, 12, false);
        break;
    case 6:
        StampaTesto(f, Valore, 8, Campi);
        break;
    case 7:
        if (const std::optional<QString> d = DataRigorosa(Valore))
            Scrivi(f.NomeCampoPdf, d->left(2) + u'/' + d->mid(2, 2) + u'/' + d->mid(4), false, CentroPdf, 10,
                   false);
        break;
    default:
        break;
    }
}

// The work folder's copies written from the file tables in this run of the program: the stored
// copy's last change they carry, and their own time and size once written.
struct TCopiaPrelevata {
    QString UltimaModifica;
    QDateTime Scritta;
    qint64 Dimensione = 0;
};
QHash<QString, TCopiaPrelevata>& CopiePrelevate() {
    static QHash<QString, TCopiaPrelevata> Copie;
    return Copie;
}

// Brings the work folder's copy at Percorso up to the file tables' copy of Nome: written again
// unless it was written from the stored copy of now and left untouched since, so that a model
// update, or a file left there earlier, never prints in place of the stored one. A file the
// tables do not hold is left as the work folder has it.
void AllineaAllaTabella(const QString& Nome, const QString& Percorso) {
    const std::optional<QString> Memorizzata = UltimaModificaFileTabella(Nome);
    if (!Memorizzata)
        return;
    const auto Copia = CopiePrelevate().constFind(Percorso);
    const QFileInfo Attuale(Percorso);
    if (Copia != CopiePrelevate().cend() && Copia->UltimaModifica == *Memorizzata && Attuale.isFile() &&
        Attuale.lastModified() == Copia->Scritta && Attuale.size() == Copia->Dimensione)
        return;
    CopiePrelevate().remove(Percorso);
    if (!FileTabellaToFile(Nome, Percorso))
        throw Exception(QStringLiteral("Impossibile prelevare il file: ") + Nome);
    const QFileInfo Scritta(Percorso);
    CopiePrelevate().insert(Percorso, {*Memorizzata, Scritta.lastModified(), Scritta.size()});
}

// The base page's field placement (its ".ini" beside it, where the page layer reads it) goes with
// the page: a page brought up to date keeps its fields where the new page has them.
void AllineaCoordinate(const QString& FilePdf) {
    const QFileInfo Pdf(FilePdf);
    const QString Nome = Pdf.completeBaseName() + QStringLiteral(".ini");
    AllineaAllaTabella(Nome, Pdf.dir().filePath(Nome));
}

} // namespace

QString FileModelloAggiornato(const QString& Nome) {
    if (!NomeSemplice(Nome))
        throw Exception(QStringLiteral("File non trovato... ") + Nome);
    QString Percorso = TrovaFile(Nome);
    AllineaAllaTabella(Nome, Percorso.isEmpty() ? CartellaLavoro().filePath(Nome) : Percorso);
    if (Percorso.isEmpty())
        Percorso = TrovaFile(Nome);
    if (Percorso.isEmpty())
        throw Exception(QStringLiteral("File non trovato... ") + Nome);
    return Percorso;
}

void EliminaFilediComodo(const QString& CodFisc) {
    try {
        if (!NomeSemplice(CodFisc))
            throw Exception(QStringLiteral("Codice non valido per un file: ") + CodFisc);
        const QDir Cartella = CartellaLavoro();
        const QStringList Presenti = Cartella.entryList(QDir::Files | QDir::Hidden);
        for (char c = 'A'; c <= 'Z'; ++c) {
            const QString Nome = NomeComodo(CodFisc, QString(QLatin1Char(c)));
            // Every spelling of the name goes: the writer and the pages then find the one file.
            for (const QString& f : Presenti)
                if (f.compare(Nome, Qt::CaseInsensitive) == 0 && !QFile::remove(Cartella.filePath(f)))
                    throw Exception(QStringLiteral("Impossibile eliminare il file: ") + Cartella.filePath(f));
            QFile f(Cartella.filePath(Nome));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(QStringLiteral("Impossibile creare il file: ") + f.fileName() + QStringLiteral(": ") +
                                f.errorString());
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("EliminaFilediComodo"));
    }
}

int MaxModello(const QString& CodFisc, const QString& Estensione) {
    try {
        int Massimo = 0;
        if (const std::optional<QByteArray> Dati = LeggiComodo(CodFisc, Estensione))
            PerOgniVoce(*Dati, [&](const TRigaVoce& v) { Massimo = std::max(Massimo, v.Modulo); });
        return Massimo;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("MaxModello"));
    }
    return 0;
}

QString LeggiID(const QString& CodFisc, const QString& Estensione, const QString& Codice, int Modulo) {
    QString Risultato;
    QString CodiceLetto;
    try {
        if (const std::optional<QByteArray> Dati = LeggiComodo(CodFisc, Estensione))
            PerOgniVoce(*Dati, [&](const TRigaVoce& v) {
                CodiceLetto = v.Codice;
                if (v.Modulo == Modulo && v.Codice == Codice)
                    Risultato += v.Pezzo;
            });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LeggiID"), {CodFisc, QStringLiteral(" "), Estensione,
                                                               QStringLiteral(" "), CodiceLetto});
    }
    return Risultato;
}

QString LeggiPosizionale(const QString& CodFisc, const QString& Estensione, int Inizio, int Lunghezza) {
    try {
        if (const std::optional<QByteArray> Dati = LeggiComodo(CodFisc, Estensione))
            return PosizioniPdf(*Dati, Inizio, Lunghezza);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LeggiPosizionale"));
    }
    return {};
}

QString FiltroCostruzione(const QString& CodFisc, const QString& Nome, int Modulo) {
    try {
        if (NomeNumerato(Nome, QStringLiteral("CF")))
            return CodFisc;
        if (NomeNumerato(Nome, QStringLiteral("NMOD")))
            return QString::number(Modulo).rightJustified(2, u'0');
        const auto B = [&](int Inizio, int Lunghezza) {
            return LeggiPosizionale(CodFisc, QStringLiteral("B"), Inizio, Lunghezza).trimmed();
        };
        if (Nome.compare(QStringLiteral("COGNOMEIVA"), Qt::CaseInsensitive) == 0) {
            // Record B of a person: the surname at 107 and the first name at 131.
            const QString NomeProprio = B(131, 20);
            return QString(B(107, 24) + u' ' + NomeProprio).trimmed();
        }
        // The partners' sections are not in this model's record B: their names read nothing.
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("FiltroCostruzione"), {Nome});
    }
    return {};
}

QString TogliZeriIniziali(const QString& Testo) {
    qsizetype i = 0;
    while (i < Testo.size() && Testo[i] == u'0')
        ++i;
    return Testo.mid(i);
}

QString ApplicaFiltro(const QString& Filtro, const QString& Valore) {
    Q_UNUSED(Filtro);
    return Valore;
}

void GeneraPdfDaTelematico(const QString& CodFisc, const QString& Layout, const QString& ModelloPdf,
                           const QString& NomeUscita, const QString& Produttore, int Modulo) {
    try {
        const bool Verificata = IsDichiarazioneVerificata(CodFisc);
        const QString FileLayout = FileModelloAggiornato(Layout + QStringLiteral(".DPD"));
        const QString FilePdf = FileModelloAggiornato(ModelloPdf + QStringLiteral(".PDF"));
        AllineaCoordinate(FilePdf);
        TIniFile Ini;
        if (!Ini.CaricaDaFile(FileLayout))
            throw Exception(QStringLiteral("Impossibile leggere il file: ") + FileLayout);
        if (Ini.Sezioni().empty())
            throw Exception(QStringLiteral("Sezioni non trovate... ") + QFileInfo(FileLayout).fileName());

        ++ContatorePagine;
        EseguiServizio(&TServiziProgramma::fastInitpagepdf, QFileInfo(FilePdf).fileName(), Produttore, ContatorePagine,
                       Verificata);
        TFileComodo File(CodFisc);
        TCampiPagina Campi = LeggiCampiPagina(FilePdf);
        bool Compilata = false;
        QString v;
        for (const TIniFile::TSezione& s : Ini.Sezioni()) {
            const TFilpdf f = LeggiSezione(s);
            v = Valore(File, f, CodFisc, Modulo, v);
            if (v.isEmpty())
                continue;
            if (f.NonTestareSeCompilato.isEmpty())
                Compilata = true;
            StampaValore(f, f.Filtro.isEmpty() ? v : ApplicaFiltro(f.Filtro, v), Campi);
        }
        EseguiServizio(&TServiziProgramma::FastDonePagePdf, NomeUscita, ContatorePagine, !Compilata);
        // A page left out gives its number to the next one.
        if (!Compilata)
            --ContatorePagine;
        if (!Campi.TroppoLunghi.isEmpty())
            ViewMessaggio(QStringList{QStringLiteral("Pagina ") + Layout + QStringLiteral(" del modulo ") +
                                      QString::number(Modulo) +
                                      QStringLiteral(": valori più lunghi del loro campo, stampati ridotti per starci:")} +
                              Campi.TroppoLunghi,
                          {}, mtWarning);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Generazione PDF da telematico"), {});
    }
}
