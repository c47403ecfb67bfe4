// An employee's return made as a new user makes it, on the shipped model and both engines: the
// dependants, RC and RP typed into their masks, RN, RV, RX and Debiti computed by opening and saving
// them. Every item of its supply's C records is compared with the value its mask shows, every
// value a mask shows for a mapped column must be in the supply, and the model print shows each
// item as it stands in the supply.

#include "computation/ServiziCalcolo.h"
#include "database/definizioni/LibResUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "sections/AddizionaleComunale.h"
#include "sections/ServiziQuadri.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/FornituraDipendenteTest.h"
#include "tests/support/RecordTelematicoTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

namespace test_fornitura_dipendente {

// One line of the shipped maps.
struct TRigaMappa {
    QString Mappa, Codice;
    int IdRes = 0;
    QString Colonna, Formato;
};

std::vector<TRigaMappa> RigheMappe() {
    QFile f(PercorsoSorgenti("/model/telematico/mappe.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<TRigaMappa> r;
    for (const QString& Riga : DecodificaCp1252(f.readAll()).split(u'\n')) {
        if (Riga.isEmpty() || Riga.startsWith(u'#') || Riga.startsWith(u'@'))
            continue;
        const QStringList c = Riga.split(u'\t');
        if (c.size() >= 5)
            r.push_back({c[0], c[1], c[2].toInt(), c[3].toLower(), c[4]});
    }
    return r;
}

// An item of the supply: its module, code and the 16 characters of its value.
struct TVoce {
    int Modulo = 0;
    QString Codice, Valore;
};

std::vector<TVoce> VociC(const QByteArray& Fornitura) {
    std::vector<TVoce> r;
    for (qsizetype p = 0; p + 1900 <= Fornitura.size(); p += 1900) {
        const QByteArray Record = Fornitura.mid(p, 1900);
        if (Record[0] != 'C')
            continue;
        const int Modulo = Record.mid(17, 8).trimmed().toInt();
        for (int n = 0; n < 75; ++n) {
            const QByteArray v = Record.mid(89 + n * 24, 24);
            if (!v.trimmed().isEmpty())
                r.push_back({Modulo, QString::fromLatin1(v.left(8)), QString::fromLatin1(v.mid(8))});
        }
    }
    return r;
}

// The sections of the return by their number in the section tree, with their tables.
struct TQuadro {
    const char* Nome;
    int Numero;
    int IdRes;
};
const TQuadro Quadri[] = {{"FA", 108, 72}, {"RC", 406, 7}, {"RP", 109, 11}, {"RN", 122, 19},
                          {"RV", 123, 17}, {"RX", 408, 36}, {"Debiti", 409, 28}};

// What the definition says of a column: a number (an amount, a rate, a count, a box), of those a
// rate or a percentage, or a code of a list (a number when its code is digits).
struct TTipoColonna {
    bool Numero = false;
    bool Aliquota = false;
    bool Codice = false;
};
TTipoColonna TipoColonna(int IdRes, const QString& Colonna) {
    const TResInfo* Res = GetResInfo(IdRes, 0);
    if (!Res)
        return {};
    const QString Tipo = Res->MemIniFile->ReadString(Colonna, QStringLiteral("TipoCampo"), QString()).toUpper();
    const QString Input = Res->MemIniFile->ReadString(Colonna, QStringLiteral("TipoInput"), QString());
    TTipoColonna t;
    t.Aliquota = Tipo == u"$" || (Tipo == u"N" && (Input == u"6" || Input == u"16"));
    t.Numero = Tipo != u"A" || Input == u"12";
    t.Codice = Tipo == u"A" && Input == u"23";
    return t;
}

// A number's text without the zeros that end its decimals, nor a comma left alone ("0,90" is
// "0,9", "12,00" is "12").
QString SenzaZeriDecimali(QString n) {
    if (!n.contains(u','))
        return n;
    while (n.endsWith(u'0'))
        n.chop(1);
    if (n.endsWith(u','))
        n.chop(1);
    return n;
}

// What the mask's text becomes in the item of that format, "" when the item is left out.
QString VoceAttesa(const QString& Mostrato, const QString& Formato) {
    const QString t = Mostrato.trimmed();
    if (Formato == QStringLiteral("CB"))
        return t.isEmpty() ? QString() : QStringLiteral("1");
    if (Formato == QStringLiteral("NU") || Formato == QStringLiteral("NP")) {
        // The form's amounts are whole euros: the writer keeps the integer part (and warns of the
        // decimals it cut); a zero amount is no item.
        const QString n = QString(t).remove(u'.');
        const bool zero = QString(n).replace(u',', u'.').toDouble() == 0;
        return zero ? QString() : n.section(u',', 0, 0);
    }
    if (Formato == QStringLiteral("$") || Formato == QStringLiteral("VP")) {
        const QString n = SenzaZeriDecimali(QString(t).remove(u'%').remove(u'.').trimmed());
        return n == QStringLiteral("0") ? QString() : n;
    }
    return t == QStringLiteral("0") ? QString() : t;
}

// The item's value as a number's text, to compare with VoceAttesa ("0,90" and "0,9" alike).
QString ValoreVoce(const TVoce& v, const QString& Formato) {
    QString n = v.Valore.trimmed();
    if (Formato == QStringLiteral("$") || Formato == QStringLiteral("VP"))
        n = SenzaZeriDecimali(n);
    return n;
}

class TestFornituraDipendente : public TFornituraDipendenteTest {
protected:
    // The employee of the whole year with a spouse, withholdings, the integrative treatment's code
    // and medical expenses, as typed; the computed sections opened and saved.
    void CompilaDichiarazione() {
        ASSERT_NO_FATAL_FAILURE(DigitaSezioni());
        for (const int Numero : {122, 123, 409, 408})
            ApriESalva(Numero);
        ASSERT_TRUE(RicalcoloGenerale()) << MessaggiMostrati();
    }

    // What every mask of the return shows, by table and column: the texts of its fields.
    std::map<int, std::map<QString, QString>> Mostrati() {
        std::map<int, std::map<QString, QString>> r;
        for (const TQuadro& q : Quadri) {
            TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) {
                const TResInfo* res = GetResInfo(q.IdRes, 0);
                for (int i = 1; res && i < res->SectionCount(); ++i) {
                    const int IdMask = res->MemIniFile->ReadInteger(res->GetSection(i), QStringLiteral("IdMask"), 0);
                    if (const TMaskObj* c = IdMask ? GetMaskObj(IdMask, false) : nullptr)
                        r[q.IdRes][res->GetSection(i).toLower()] = c->TestoControllo();
                }
            });
            OpenMaskByNumber(q.Numero);
        }
        return r;
    }

};

ZOV_SU_ENTRAMBI_I_MOTORI(TestFornituraDipendente);

// Each item of record C holds, in the form's whole euros and alignment, what the mask of its
// column shows; each mapped column the masks show filled is in the supply; the sections follow
// one another in the order of the writer's steps.
TEST_P(TestFornituraDipendente, OgniVoceComeLaMostraLaMaschera) {
    ASSERT_NO_FATAL_FAILURE(CompilaDichiarazione());
    const auto Mostrato = Mostrati();
    const std::vector<TVoce> Voci = VociC(Fornitura());
    ASSERT_FALSE(Voci.empty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // The maps by code; RN's debts and advances read the saved RN when there is no advance record.
    std::map<QString, TRigaMappa> PerCodice;
    for (const TRigaMappa& r : RigheMappe())
        PerCodice.try_emplace(r.Codice, r);
    const auto Colonna = [&](const TRigaMappa& r) -> QString {
        const int IdRes = r.IdRes == 20 ? 19 : r.IdRes;
        const auto t = Mostrato.find(IdRes);
        if (t == Mostrato.end())
            return QStringLiteral("<tabella non aperta>");
        const auto c = t->second.find(r.Colonna);
        return c == t->second.end() ? QStringLiteral("<campo senza maschera>") : c->second;
    };

    QStringList Sezioni;
    QSet<QString> Scritte;
    for (const TVoce& v : Voci) {
        SCOPED_TRACE(QString(v.Codice + u'=' + v.Valore).toStdString());
        if (!Sezioni.contains(v.Codice.left(2)))
            Sezioni << v.Codice.left(2);
        Scritte << v.Codice;
        const auto r = PerCodice.find(v.Codice);
        if (r == PerCodice.end())
            continue; // an element writer's item, compared by the element writers' tests
        const QString& Formato = r->second.Formato;
        // A number, a code of a list, a box right-aligned; a text from the item's left. Only a
        // rate keeps decimals: the form's amounts are whole euros.
        const TTipoColonna Tipo = TipoColonna(r->second.IdRes, r->second.Colonna);
        static const QRegularExpression Cifre(QStringLiteral("^[0-9]+$"));
        if (Tipo.Numero || (Tipo.Codice && Cifre.match(v.Valore.trimmed()).hasMatch()))
            EXPECT_FALSE(v.Valore.back().isSpace()) << "right-aligned";
        else
            EXPECT_FALSE(v.Valore.front().isSpace()) << "left-aligned";
        if (!Tipo.Aliquota) {
            EXPECT_FALSE(v.Valore.contains(u',')) << "whole euros";
        }
        EXPECT_EQ(ValoreVoce(v, Formato), VoceAttesa(Colonna(r->second), Formato))
            << r->second.Colonna.toStdString() << " shows \"" << Colonna(r->second).toStdString() << '"';
    }
    for (const auto& [Codice, r] : PerCodice) {
        const int IdRes = r.IdRes == 20 ? 19 : r.IdRes;
        if (!Mostrato.count(IdRes) || Scritte.contains(Codice))
            continue;
        EXPECT_EQ(VoceAttesa(Colonna(r), r.Formato), QString())
            << Codice.toStdString() << " (" << r.Colonna.toStdString() << ") is shown but not in the supply";
    }
    EXPECT_TRUE(Scritte.contains(QStringLiteral("RC014001"))) << "the integrative treatment's code";
    EXPECT_TRUE(Scritte.contains(QStringLiteral("RN061001")) || Scritte.contains(QStringLiteral("RN061002")))
        << "the advances";
    EXPECT_EQ(Sezioni, (QStringList{"FA", "RP", "RN", "RV", "RC", "RX"}));
}

// The model print of the return shows each item of the supply on its page, as the item stands.
TEST_P(TestFornituraDipendente, LaStampaMostraOgniVoce) {
    ASSERT_NO_FATAL_FAILURE(CompilaDichiarazione());
    const std::vector<TVoce> Voci = VociC(Fornitura());
    ASSERT_FALSE(Voci.empty());

    const QStringList Stampati = CampiStampati(QStringLiteral("RA#RP#RN#RV#RC#RX#"));

    for (const TVoce& v : Voci) {
        // Numbers print without their leading zeros ("0,8" keeps its zero), boxes as "X".
        QString Atteso = v.Valore.trimmed();
        if (!v.Valore.back().isSpace() && v.Valore.front().isSpace()) {
            while (Atteso.startsWith(u'0'))
                Atteso.remove(0, 1);
            if (Atteso.startsWith(u','))
                Atteso.prepend(u'0');
        }
        const QString Casella = v.Codice + QStringLiteral("=X");
        EXPECT_TRUE(Stampati.contains(v.Codice + u'=' + Atteso) || (Atteso == u"1" && Stampati.contains(Casella)))
            << QString(v.Codice + u'=' + Atteso).toStdString() << " not printed";
    }
    EXPECT_TRUE(Stampati.contains(QStringLiteral("RN005001=7840"))) << Stampati.join(u' ').toStdString();
}

} // namespace test_fornitura_dipendente
