#include "imports/LibPortingGestionale.h"

void InizializzaPortingGestionale(TPortingGestionale&) {}
void EditServerGestionalePropertiesButtonClick(TTrascoDati&, TPortingGestionale&, int) {}
void EditServerGestionalePropertiesChange(TPortingGestionale& Stato, const QString& Testo) {
    Stato.NomeServer = Testo;
}
void EditArchiviGestionalePropertiesButtonClick(TTrascoDati&, TPortingGestionale&, int) {}
void EditArchiviGestionalePropertiesChange(TPortingGestionale& Stato, const QString& Testo) {
    Stato.PercorsoDati = Testo;
}
void ButtonCaricaArchiviGestionaleClick(TTrascoDati&, TPortingGestionale&) {}
void SelDeselArchivi(TPortingGestionale& Stato, bool Valore) {
    for (TArchivioGestionale& a : Stato.Archivi)
        a.Selezione = Valore;
}
void ButtonAvviaEsportazioneClick(TTrascoDati&, TPortingGestionale&) {}
void ElaboraAzienda(TTrascoDati&, TPortingGestionale&, TVirtualTable*) {}
void ElaboraAziendaAnagraficaSocieta(TTrascoDati&, TPortingGestionale&, TVirtualTable*, int&) {}
void ElaboraAziendaAnagrafica(TTrascoDati&, TPortingGestionale&, TVirtualTable*, int&) {}
void ButtonViewFileXlsClick() {}
void ButtonAvviaImportazioneClick(TTrascoDati&, TPortingGestionale&) {}
QString TSoggettoGestionale::Colonna(const QString&) const {
    return {};
}
TSoggettoGestionale MappaSoggettoGestionale(TLettoreGestionale, const TValoreSorgente&) {
    return {};
}
