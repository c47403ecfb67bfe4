#pragma once

// The employee's return on its way to a supply and a print: the employee's test bed with the
// telematic routines registered, the office's producer partita IVA, the tax-code table of the
// supply, and the shipped maps, print layouts and pages where the file tables hand them over.
// Header only, as the employee's test bed: the tests that use it link the telematic library.

#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/DipendenteTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/RecordTelematicoTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class TFornituraDipendenteTest : public TDipendenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TDipendenteTest::Prepara());
        RegistraServiziTelematico();
        // The office's own supply: the producer's number from its configuration.
        ImpostaPartitaIvaProduttore(QStringLiteral("12345678903"));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_cfdati15")));
        const QDir Modello(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/"));
        for (const QString& f : Modello.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.ini"),
                                                   QStringLiteral("*.DPD"), QStringLiteral("*.DEF")},
                                                  QDir::Files))
            ASSERT_TRUE(QFile::copy(Modello.filePath(f), PrgConf.Dirs.Temp + f)) << f.toStdString();
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        ModelliSelezionati.clear();
        ImpostaPartitaIvaProduttore({});
        RipristinaServiziTelematico();
        TDipendenteTest::Riordina();
    }

    // The supply of the current taxpayer's return alone, as "Generazione" writes it; empty when
    // it could not be read back.
    QByteArray Fornitura() {
        const QString Risultato = PrgConf.Dirs.Temp + QStringLiteral("uscita.tel");
        {
            MakeZOV_2025 w(Risultato, TELEMATICO);
            w.ScrivoBufferA(1, 1, QStringLiteral("A"));
            w.ScrivoRecordHd();
            ImpostaScrittoreCorrente(&w);
            EXPECT_EQ(GeneraTelematicoupf(Reale, false, false), 0) << MessaggiMostrati();
            ImpostaScrittoreCorrente(nullptr);
            EXPECT_TRUE(w.Dealloca(true)) << w.Errore().toStdString();
        }
        QFile f(Risultato);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // "field=value" of every field the model print of the current return writes for the sections
    // Modelli ("RP#RN#"), with no PDF made; the print is expected to say nothing.
    static QStringList CampiStampati(const QString& Modelli) {
        QStringList Stampati;
        TServiziProgramma& s = ServiziProgramma();
        const TServiziProgramma Prima = s;
        s.FastInizializzaPdf = [](const QString&, const QString& Prefisso, const QString&, bool, quint8,
                                  QString& Nome) {
            Nome = Prefisso + QStringLiteral(".PDF");
            return true;
        };
        s.fastInitpagepdf = [](const QString&, const QString&, int, bool) { return true; };
        s.FastScrivodatopdf = [&](const QString& Campo, const QString& Valore, bool, quint8, int, bool,
                                  quint8) {
            Stampati << Campo + u'=' + Valore;
            return true;
        };
        s.FastDonePagePdf = [](const QString&, int, bool) { return true; };
        s.FastGeneraMostraPdf = [](const QString&, const QString&) { return true; };
        s.InitPdfTotale = [] { return true; };
        s.DonePdfTotale = [](bool) { return true; };
        ModelliSelezionati = Modelli;
        RisponditoreTest().Azzera();
        StampaModelliCorrente();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        s = Prima;
        return Stampati;
    }
};
