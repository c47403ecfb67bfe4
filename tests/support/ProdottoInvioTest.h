#pragma once

// The sending product as a test sets it: installed or not, the answers of its calls, and every
// call it received, one text each ("ImportForniture2_1 <path>").

#include "telematic/LibProdottoInvio.h"

#include <QStringList>
#include <memory>

class TProdottoInvioTest : public TProdottoInvio {
public:
    bool Installato = true;
    bool Risposta = true;        // the answer of every call that answers true or false
    QString TestoRisposta;       // the answer of the calls that answer a text
    QStringList Chiamate;

    bool Automazione() const override { return Installato; }
    bool Avvia() override { return Registra(QStringLiteral("Avvia")); }
    QString LocalPath() override { return Registra(QStringLiteral("LocalPath")), TestoRisposta; }
    bool Initialize(const QString& PercorsoLocale, const QString& Utente, const QString&) override {
        // The password is not kept, not even here.
        return Registra(QStringLiteral("Initialize ") + PercorsoLocale + u' ' + Utente);
    }
    bool ImportForniture2_1(const QString& Percorso) override {
        return Registra(QStringLiteral("ImportForniture2_1 ") + Percorso);
    }
    bool InviaFornitureEx(const QString& Intermediario, const QString& Tipo, const QString& Nome,
                          const QString& Testo) override {
        return Registra(QStringLiteral("InviaFornitureEx ") + QStringList{Intermediario, Tipo, Nome, Testo}.join(u'|'));
    }
    QString GetDtInvioFornituraEx(const QString& Elenco) override {
        return Registra(QStringLiteral("GetDtInvioFornituraEx ") + Elenco), TestoRisposta;
    }
    bool ScaricaRicevuteEx(const QString& Intermediario, const QString& Tipo, const QString& Elenco,
                           const QDate& Primo, const QDate& Ultimo) override {
        return Registra(QStringLiteral("ScaricaRicevuteEx ") +
                        QStringList{Intermediario, Tipo, Elenco, Primo.toString(Qt::ISODate),
                                    Ultimo.toString(Qt::ISODate)}
                            .join(u'|'));
    }

    // Puts a double in place of the product; the test's pointer stays valid until it is replaced.
    static TProdottoInvioTest* Installa() {
        auto p = std::make_unique<TProdottoInvioTest>();
        TProdottoInvioTest* q = p.get();
        ImpostaProdottoInvio(std::move(p));
        return q;
    }

private:
    bool Registra(const QString& Chiamata) {
        Chiamate << Chiamata;
        return Risposta;
    }
};
