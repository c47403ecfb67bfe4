/*
 * Fills base PDF pages one after another and joins them into a finished document, passing
 * everything between calls through one static state. The engine is created by the first page of a
 * document and kept until its end, because it holds the list of saved page files from which the
 * output is made. Each page is loaded as an engine document of its own, drawn on, saved to a
 * numbered temporary file and removed again. Exceptions inside the page and document steps are
 * caught and reported there, so callers see only true or false. An empty output name marks a
 * refused document, for which the later steps write nothing.
 */
#include "documents/LibPrnPDFForm.h"

#include "database/definizioni/LibFileTabelle.h"
#include "documents/LibTimbriPdf.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/TiPelkQuickPDF.h"
#include "shell/LibComandi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString ListaPagine = QStringLiteral("fastpdf");
// Counts the name without its extension: with ".PDF" a file name reaches 39 characters at most.
constexpr int LunghezzaMassimaNome = 35;
constexpr int CourierGrassetto = 1;

// The unit's state: one document at a time.
struct TStatoPdf {
    // Null between documents. The page functions test it to know whether a document is under way.
    std::unique_ptr<TiPelkQuickPDF> Engine;
    // Belongs to the page being filled: replaced when a page is loaded and dropped when it is
    // saved.
    std::unique_ptr<TIniFile> Coordinate;
    // Its presence, even while empty, means a batch is running: finished files are then listed,
    // not opened.
    std::unique_ptr<QStringList> Collezione;
    QString NomeFileOutput;
    // The engine's identifier of the loaded page; 0 when no page is loaded.
    int DocumentoCorrente = 0;
    // Valid for the current page only, since the font is added again to each loaded base.
    int FontValori = 0;
    QString Trascorso;
    bool DocuWare = false;
    // A QPointer because the splash deletes itself once closed, which may happen while a document
    // is still being made.
    QPointer<TAdSplashCrea_PDF> Splash;
    // A page of the document could not be saved: the document lacks it.
    bool PaginaMancante = false;
};

TStatoPdf& Stato() {
    static TStatoPdf s;
    return s;
}

// An empty folder stays empty, so the file name appended to it remains relative instead of
// starting at the root.
QString CartellaConSeparatore(const QString& Cartella) {
    return Cartella.isEmpty() || Cartella.endsWith(u'/') ? Cartella : Cartella + u'/';
}


// Sets a label of the splash, when there is one; drawn at once when Subito, otherwise as the
// pacing of its drawing allows.
void Splash(QLabel* TAdSplashCrea_PDF::*Etichetta, const QString& Testo, bool Subito = false) {
    TAdSplashCrea_PDF* s = Stato().Splash;
    if (!s)
        return;
    s->Ridisegno.Mostra(Subito, [&] { (s->*Etichetta)->setText(Testo); });
}

// Also stores the time in the state. The stopwatch must already be running; FastInizializzaPdf
// starts it before its first call here.
QString Elaborato() {
    Stato().Trascorso = GetTempoTrascorso();
    return QStringLiteral(" Elaborato in: ") + Stato().Trascorso + QStringLiteral(" secondi");
}

// The base file's coordinates, fetched from the file tables when not on disk; empty (nothing is
// placed) when they are nowhere, the file tables having said so.
std::unique_ptr<TIniFile> LeggiCoordinate(const QString& NomeFileBase) {
    // completeBaseName drops only the last suffix: "Temp/a.b.pdf" gives "Temp/a.b.ini".
    const QString Ini = QFileInfo(NomeFileBase).path() + u'/' + QFileInfo(NomeFileBase).completeBaseName() +
                        QStringLiteral(".ini");
    if (!QFileInfo::exists(Ini))
        FileTabellaToFile(QFileInfo(Ini).fileName(), CartellaConSeparatore(PrgConf.Dirs.Temp));
    // A missing file leaves an object without sections, not a null pointer; a file that exists but
    // cannot be loaded is an error for fastInitpagepdf to report.
    auto Coordinate = std::make_unique<TIniFile>();
    if (QFileInfo::exists(Ini) && !Coordinate->CaricaDaFile(Ini))
        RaiseEccezione(QStringLiteral("Impossibile leggere il file delle coordinate: ") + Ini, QStringLiteral("fastInitpagepdf"));
    return Coordinate;
}

// Files the finished document for the DocuWare archive: a copy in its folder and, for a document
// not filed before, a line of its index.
void ArchiviaDocuWare(const QString& NomeFileOutput, const QString& DatiAnagrafici) {
    const QString Cartella = CartellaConSeparatore(PrgConf.Dirs.Documentale.Documentale);
    const QString Nome = QFileInfo(NomeFileOutput).fileName();
    const QString Destinazione = Cartella + Nome;
    // Must be read before the copy, after which the file is there in either case. It keeps a
    // document produced again under the same name from getting a second index line.
    const bool Esisteva = QFileInfo::exists(Destinazione);
    QDir().mkpath(Cartella);
    if (QString Errore; !CopiaFileNuovo(NomeFileOutput, Destinazione, Errore))
        RaiseEccezione(QStringLiteral("Impossibile copiare il file in: ") + Destinazione + QStringLiteral(" (") +
                           Errore + u')',
                       QStringLiteral("FastGeneraMostraPdf"));
    SafeSetFileAttributes(Destinazione, 0);
    if (Esisteva)
        return;
    const QString Indice = Cartella + QStringLiteral("DocuWare.txt");
    QFile f(Indice);
    // Must be asked before open, which creates the file; otherwise the heading line would never be
    // written.
    const bool Nuovo = !f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        RaiseEccezione(QStringLiteral("Impossibile scrivere il file: ") + Indice, QStringLiteral("FastGeneraMostraPdf"));
    QString Righe;
    if (Nuovo)
        Righe = QStringLiteral("Anno|CodiceFiscale|Cognome|Nome|Modello|NomefilePDF\r\n");
    // DatiAnagrafici has to supply the tax code, surname and name columns, each closed by its own
    // "|", or the line no longer matches the heading.
    Righe += QStringLiteral("2025|") + DatiAnagrafici + PrgConf.AppInfo.Titolo + u'|' + Nome + QStringLiteral("\r\n");
    const QByteArray Dati = CodificaCp1252(Righe);
    // The flush forces the buffered bytes out here, so that a full disk is noticed now and not
    // when the file closes unobserved.
    if (f.write(Dati) != Dati.size() || !f.flush())
        RaiseEccezione(QStringLiteral("Impossibile scrivere il file: ") + Indice, QStringLiteral("FastGeneraMostraPdf"));
}

// The saved pages into the output: merged when two or more, copied when one. False, reported,
// when the output could not be written.
bool ScriviOutput(TiPelkQuickPDF& Engine, const QString& NomeFileOutput) {
    const int Pagine = Engine.FileListCount(ListaPagine);
    if (Pagine >= 2) {
        if (Engine.MergeFileListFast(ListaPagine, NomeFileOutput) == 1)
            return true;
        ViewMessaggio({QStringLiteral("Errore nell'unione delle pagine del PDF: ") + NomeFileOutput, Engine.UltimoErrore()},
                      {}, mtError);
        return false;
    }
    // Items count from 1. A list with no pages also gets here, and an empty item then ends the
    // function with nothing copied.
    const QString Pagina = Engine.FileListItem(ListaPagine, 1);
    if (Pagina.isEmpty())
        return false;
    if (QString Errore; !CopiaFileNuovo(Pagina, NomeFileOutput, Errore)) {
        ViewMessaggio({QStringLiteral("Errore nella copia del PDF: ") + NomeFileOutput, Errore}, {}, mtError);
        return false;
    }
    SafeSetFileAttributes(NomeFileOutput, 0);
    return true;
}

} // namespace

// Returns a reference to the static itself, so assigning to OpenPrnPDF() changes what
// DonePdfTotale calls from then on.
std::function<void(const QString&)>& OpenPrnPDF() {
    static std::function<void(const QString&)> Apri = [](const QString&) {
        FunzioneNonDisponibile(QStringLiteral("Elenco PDF prodotti"));
    };
    return Apri;
}

TAdSplashCrea_PDF::TAdSplashCrea_PDF(QWidget* Parent) : QWidget(Parent, Qt::SplashScreen) {
    auto* Layout = new QVBoxLayout(this);
    LabelCaption = new QLabel(QStringLiteral("Elaborazione dei file"), this);
    LMDLabel1 = new QLabel(this);
    LMDLabel2 = new QLabel(this);
    LMDLabel3 = new QLabel(this);
    SbMeter = new QProgressBar(this);
    SbMeter->setValue(0);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelCaption, LMDLabel1, LMDLabel2, LMDLabel3, SbMeter})
        Layout->addWidget(w);
    setMinimumWidth(420);
}

TAdSplashCrea_PDF* CreaSplashPDF() {
    if (PrgConf.CommandLine.ExpoDV)
        return nullptr;
    auto* s = new TAdSplashCrea_PDF(QApplication::activeWindow());
    // Closing the splash also destroys it, so nobody deletes it by hand and the state's QPointer
    // turns null by itself.
    s->setAttribute(Qt::WA_DeleteOnClose);
    s->show();
    // Lets the window paint before the long synchronous work begins. Other queued events are
    // handled here too, so their handlers can run in the middle of FastInizializzaPdf.
    QApplication::processEvents();
    return s;
}

TAdSplashCrea_PDF* SplashPDF() {
    return Stato().Splash;
}

bool FastInizializzaPdf(const QString& Nome, const QString& Prefisso, const QString& Suffisso, bool Archivia,
                        quint8 DocuWare, QString& NomeFileOutput) {
    TStatoPdf& s = Stato();
    // Both names are emptied first, so a refusal leaves them empty: fastInitpagepdf tests the
    // state's name, FastGeneraMostraPdf the one its caller passes back.
    NomeFileOutput.clear();
    s.NomeFileOutput.clear();
    try {
        AvviaCronometro();
        QString NomeFile = Prefisso + u'-' + Nome;
        // A suffix "1/2" becomes "-12". Only the suffix is treated so; a "/" in the other two
        // parts is left for the check below to refuse.
        if (!Suffisso.isEmpty())
            NomeFile += u'-' + QString(Suffisso).remove(u'/');
        // Cut before the extension is added, so ".PDF" always survives. The suffix goes first:
        // after 30 characters of prefix and name, the "-" and four characters of the suffix
        // remain.
        NomeFile = NomeFile.left(LunghezzaMassimaNome) + QStringLiteral(".PDF");
        // The name comes from the caller's data: it must stay a plain file of its folder.
        if (!IsNomeFileSemplice(NomeFile) || NomeFile.contains(u'\\')) {
            ViewMessaggio({QStringLiteral("Nome del file PDF non valido:"), NomeFile}, {}, mtError);
            return false;
        }
        s.NomeFileOutput =
            CartellaConSeparatore(Archivia ? PrgConf.Dirs.Documenti : PrgConf.Dirs.Temp) + NomeFile;
        // The registry is consulted only when the caller asks for archiving.
        s.DocuWare = DocuWare == 1 && ValueRegExists(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\DOCUNET\\DocuWare"));
        // Clears what an earlier document may have left behind if it never reached
        // FastGeneraMostraPdf.
        s.PaginaMancante = false;
        // A new document starts on a fresh engine.
        s.Engine.reset();
        s.Coordinate.reset();
        if (s.Splash)
            s.Splash->close();
        s.Splash = CreaSplashPDF();
        Splash(&TAdSplashCrea_PDF::LMDLabel1, QStringLiteral("Generazione: ") + NomeFile);
        Splash(&TAdSplashCrea_PDF::LMDLabel2, Elaborato());
        Splash(&TAdSplashCrea_PDF::LMDLabel3, QStringLiteral("Creazione del PDF"));
        // Handed to the caller last: if an earlier step raises, the caller's name stays empty.
        NomeFileOutput = s.NomeFileOutput;
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("FastInizializzaPdf"),
                                  {QStringLiteral("Prefisso: ") + Prefisso, QStringLiteral("Nome: ") + Nome});
        return false;
    }
}

bool fastInitpagepdf(const QString& NomeFileBase, const QString& Produttore, int Copia, bool Verificata) {
    TStatoPdf& s = Stato();
    // A document that was refused writes nothing.
    if (s.NomeFileOutput.isEmpty())
        return false;
    try {
        // Only the first page creates the engine. A new one for each page would lose the list of
        // pages already saved.
        if (!s.Engine) {
            s.Engine = std::make_unique<TiPelkQuickPDF>();
            s.Engine->ClearFileList(ListaPagine);
        }
        TiPelkQuickPDF* e = s.Engine.get();
        const QString Base = CartellaConSeparatore(PrgConf.Dirs.Temp) + NomeFileBase;
        if (!QFileInfo::exists(Base))
            FileTabellaToFile(NomeFileBase, CartellaConSeparatore(PrgConf.Dirs.Temp));
        s.DocumentoCorrente = CaricaDocumentoPDF(e, Base, {});
        // A base that does not load is reported, but the steps go on without the stamps, and the
        // final return gives false.
        if (s.DocumentoCorrente == 0)
            ViewMessaggio({QStringLiteral("Errore nella lettura del PDF:") + Base}, {}, mtError);
        s.Coordinate = LeggiCoordinate(Base);
        // Origin and units must be set before anything is drawn: DrawTextPDF relies on them for
        // the coordinates and does not set them itself.
        e->SetOrigin(1);
        e->SetMeasurementUnits(0);
        if (s.DocumentoCorrente) {
            StampaProduttorePdf(e, Produttore);
            StampaDataProtocolloPdf(e);
        }
        // Each base is a separate document, so the font is added to each one and its identifier
        // kept for FastScrivodatopdf.
        s.FontValori = e->AddStandardFont(CourierGrassetto);
        e->SelectFont(s.FontValori);
        if (s.DocumentoCorrente && !Verificata && PrgConf.GestioneVerificata)
            StampaDichiarazioneNonVerificata(e);
        Splash(&TAdSplashCrea_PDF::LMDLabel2, Elaborato());
        Splash(&TAdSplashCrea_PDF::LMDLabel3, QStringLiteral("Creazione della singola pagina PDF"));
        // In a PDF, fields with the same full name are one field with one value, so two merged
        // copies of a base would share their contents. With Copia 2, "Campo" becomes "Campo__2".
        for (int i = 1, n = e->FormFieldCount(); i <= n; ++i)
            e->SetFormFieldChildTitle(i, e->GetFormFieldTitle(i) + QStringLiteral("__") + QString::number(Copia));
        return s.DocumentoCorrente != 0;
    } catch (...) {
        // Without coordinates DrawTextPDF draws nothing and returns true, so values sent after a
        // failed load are passed over silently.
        s.Coordinate.reset();
        SegnalaEccezioneParametri(QStringLiteral("fastInitpagepdf"), {QStringLiteral("NomeFile: ") + NomeFileBase});
        return false;
    }
}

bool DrawTextPDF(TiPelkQuickPDF* Engine, const TIniFile* Coordinate, const QString& Campo, const QString& Valore,
                 int Font, quint8 Allineamento, int Dimensione, bool Adatta, quint8 OpzioniBox) {
    if (!Coordinate)
        return true;
    try {
        const auto& Sezioni = Coordinate->Sezioni();
        for (size_t i = 0; i < Sezioni.size(); ++i) {
            // Sections match pages by position, not by name: the first section is page 1, the
            // second page 2.
            Engine->SelectPage(int(i) + 1);
            Engine->SelectFont(Font);
            // Font and size must be set before the text is measured below, since width and height
            // depend on them.
            Engine->SetTextSize(Dimensione);
            const TIniFile::TVoce* Voce = Sezioni[i].Trova(Campo);
            if (!Voce)
                continue;
            // left;top;width;height; in points; what does not read as a number counts 0, and what
            // follows the last ";" is not part of them.
            double Misure[4] = {0, 0, 0, 0};
            const QStringList Parti = Voce->Valore.split(u';');
            // A number counts only if a ";" follows it. "100;50;80;12;" gives all four, while
            // "100;50;80;12" has four parts, the loop stops after three, and the height stays 0.
            for (qsizetype m = 0; m < 4 && m + 1 < Parti.size(); ++m)
                Misure[m] = StrToFloatDef(Parti[m].trimmed(), 0);
            double& Left = Misure[0];
            double& Top = Misure[1];
            double& Width = Misure[2];
            double& Height = Misure[3];
            Engine->SetTextAlign(Allineamento);
            // Keeps the text 2 points off the edge it is aligned to by moving the whole box, its
            // width unchanged. A box from 100 to 180 becomes 102 to 182 for left alignment and 98
            // to 178 for right.
            if (Allineamento == 0)
                Left += 2;
            else if (Allineamento == 2)
                Left -= 2;
            // A negative size means the box extends the other way from its corner. Top 50 with
            // height -12 becomes top 38 with height 12; the width is treated likewise. This must
            // precede the comparisons below, which expect positive sizes.
            if (Height < 0) {
                Height = -Height;
                Top -= Height;
            }
            if (Width < 0) {
                Width = -Width;
                Left -= Width;
            }
            // A height of 0, or one too small for the text, grows to one line of text while Top
            // stays in place.
            if (Height < Engine->GetTextHeight())
                Height = Engine->GetTextHeight();
            // Fitting applies only to text wider than its box; shorter text keeps the requested
            // size. OpzioniBox has no effect on fitted text.
            if (Adatta && Engine->GetTextWidth(Valore) > Width)
                Engine->FitTextBox(Left, Top, Width, Height, Valore, 0);
            else
                Engine->DrawTextBox(Left, Top, Width, Height, Valore, OpzioniBox);
            // Outlines the box after all the adjustments above, so it can differ from the numbers
            // in the coordinates file.
            if (PrgConf.CommandLine.ShowBoxPDF)
                Engine->DrawBox(Left, Top, Width, Height, 0);
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("DrawTextPDF"),
            {QStringLiteral("NomeFileIni: ") + Coordinate->NomeFile(), QStringLiteral("NomeCampo: ") + Campo,
             QStringLiteral("Valore: ") + Valore});
        return false;
    }
}

bool FastScrivodatopdf(const QString& Campo, const QString& Valore, bool Spaziato, quint8 Allineamento,
                       int Dimensione, bool Adatta, quint8 OpzioniBox) {
    TStatoPdf& s = Stato();
    // Nothing to write counts as success, and so does a document without an engine, so callers
    // need not test each field.
    if (Valore.isEmpty() || !s.Engine)
        return true;
    try {
        QString Testo = Valore;
        // "AB1" becomes "A B 1 " and the caller's Dimensione is replaced. The closing blank is
        // part of the text and counts in the width that decides on fitting.
        if (Spaziato) {
            Dimensione = 12;
            Testo.clear();
            for (const QChar c : Valore)
                Testo += QString(c) + u' ';
        }
        s.Engine->SelectDocument(s.DocumentoCorrente);
        if (DrawTextPDF(s.Engine.get(), s.Coordinate.get(), Campo, Testo, s.FontValori, Allineamento, Dimensione,
                        Adatta, OpzioniBox))
            return true;
        ViewMessaggio({QStringLiteral("Errore nella scrittura del campo del PDF: ") + Campo + QStringLiteral(" Dato: ") + Testo},
                      {}, mtError);
        return false;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("FastScrivodatopdf"),
                                  {QStringLiteral("Campo: ") + Campo, QStringLiteral("Valore: ") + Valore});
        return false;
    }
}

bool FastDonePagePdf(const QString&, int Pagina, bool Escludi) {
    TStatoPdf& s = Stato();
    if (!s.Engine)
        return false;
    bool Salvata = false;
    try {
        TiPelkQuickPDF* e = s.Engine.get();
        if (!e->SelectDocument(s.DocumentoCorrente))
            ViewMessaggio({QStringLiteral("Errore nella select del PDF")}, {}, mtError);
        // The page number alone names the file, so pages of one document need different numbers: a
        // repeated one would overwrite a page already listed but not yet merged.
        const QString FilePagina = CartellaConSeparatore(PrgConf.Dirs.Temp) + QString::number(Pagina) + QStringLiteral(".PDF");
        Salvata = e->SaveToFile(FilePagina) == 1;
        if (!Salvata)
            ViewMessaggio({QStringLiteral("Errore nel salvataggio del PDF-base"), FilePagina}, {}, mtError);
        // Only a page saved now joins the document: the file of that number may still hold a page of
        // an earlier document.
        if (!Escludi) {
            // Pages are listed in the order of these calls, whatever their numbers. An excluded
            // page that fails to save does not mark the document as incomplete.
            if (Salvata)
                e->AddToFileList(ListaPagine, FilePagina);
            else
                s.PaginaMancante = true;
        }
        // The page is on disk by now; without this, every loaded page would stay in the engine
        // until the document ends.
        e->RemoveDocument(s.DocumentoCorrente);
        s.DocumentoCorrente = 0;
        Splash(&TAdSplashCrea_PDF::LMDLabel2, Elaborato());
        Splash(&TAdSplashCrea_PDF::LMDLabel3, QStringLiteral("Salvataggio della pagina: ") + QString::number(Pagina));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("FastDonePagePdf"), {QStringLiteral("Pagina: ") + QString::number(Pagina)});
    }
    // Outside the try, so that the next page cannot inherit these coordinates even after an error.
    s.Coordinate.reset();
    return Salvata;
}

bool FastGeneraMostraPdf(const QString& NomeFileOutput, const QString& DatiAnagrafici) {
    TStatoPdf& s = Stato();
    bool Registrato = false;
    try {
        if (!NomeFileOutput.isEmpty() && s.Engine) {
            const bool Completo = !s.PaginaMancante;
            bool Scritto = false;
            if (Completo)
                Scritto = ScriviOutput(*s.Engine, NomeFileOutput);
            else
                ViewMessaggio({QStringLiteral("Il documento non è completo: una sua pagina non è stata salvata."),
                               QStringLiteral("Il documento non viene registrato: ") + NomeFileOutput},
                              {}, mtError);
            s.Engine->ClearFileList(ListaPagine);
            s.Engine.reset();
            Splash(&TAdSplashCrea_PDF::LMDLabel2, Elaborato());
            Splash(&TAdSplashCrea_PDF::LMDLabel3, QStringLiteral("Salvataggio del PDF finale su disco"), true);
            if (Scritto) {
                // The two parts are joined with nothing between them, so DatiAnagrafici must end
                // with its own separator.
                if (s.Collezione)
                    *s.Collezione << DatiAnagrafici + NomeFileOutput;
                if (s.DocuWare)
                    ArchiviaDocuWare(NomeFileOutput, DatiAnagrafici);
                // Set after the archiving, so an error raised there leaves the result false.
                Registrato = true;
            }
            Splash(&TAdSplashCrea_PDF::LMDLabel2, QFileInfo(NomeFileOutput).fileName() + Elaborato());
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("FastGeneraMostraPdf"), {QStringLiteral("NomeFile: ") + NomeFileOutput});
    }
    // Repeated for the paths that skipped the release above: an exception or an empty output name.
    // Otherwise it has no effect.
    s.Engine.reset();
    s.PaginaMancante = false;
    if (s.Splash)
        s.Splash->close();
    // Qt defers the deletion of a closed window to the event loop, so the QPointer would still
    // hold the old splash for a while.
    s.Splash = nullptr;
    if (!s.Collezione && !NomeFileOutput.isEmpty()) {
        if (QFileInfo::exists(NomeFileOutput))
            ApriDocumentoSalvato(NomeFileOutput);
        else
            ViewMessaggioStr(QStringLiteral("File non trovato: ") + NomeFileOutput);
    }
    return Registrato;
}

bool InitPdfTotale() {
    // Replaces a collection still open, whose list is lost.
    Stato().Collezione = std::make_unique<QStringList>();
    return true;
}

bool DonePdfTotale(bool Mostra) {
    TStatoPdf& s = Stato();
    if (!s.Collezione)
        return true;
    // Taken out of the state before anything can fail, so the batch is over on every path and
    // later documents are opened one by one again.
    const std::unique_ptr<QStringList> Collezione = std::move(s.Collezione);
    const QString NomeFile = CartellaConSeparatore(PrgConf.Dirs.Temp) + FormattaDataOraCompatta(true, Adesso()) +
                             QStringLiteral(".txt");
    try {
        QSaveFile f(NomeFile);
        QByteArray Dati;
        for (const QString& Riga : *Collezione)
            Dati += CodificaCp1252(Riga) + "\r\n";
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // list under this name.
        if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size() || !f.commit())
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file: ") + f.errorString(), QStringLiteral("DonePdfTotale"));
        if (Mostra && !Collezione->isEmpty())
            OpenPrnPDF()(NomeFile);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("DonePdfTotale"), {QStringLiteral("Nome file: ") + NomeFile});
        return false;
    }
}
