#include "imu/ServiziImu.h"

#include "imu/LibAliquoteImu.h"
#include "imu/LibFinestraAliquoteImu.h"
#include "imu/icifabbr.h"
#include "imu/icifabbricati.h"
#include "imu/iciterreni.h"
#include "program/Y317Servizi.h"
#include "shell/LibComandi.h"

TServiziImu& ServiziImu() {
    static TServiziImu servizi;
    return servizi;
}

void ServizioImuNonDisponibile(const void* Voce) {
    const TServiziImu& s = ServiziImu();
    FunzioneNonDisponibile(Voce == &s.OpenAliquoteImuForm ? QStringLiteral("Modifica comuni IMU")
                                                          : QStringLiteral("Aggiorna comuni IMU"));
}

void RegistraServiziImu() {
    TServiziProgramma& s = ServiziProgramma();
    s.ApriMascheraTerreni = ApriMascheraTerreni;
    s.RicalcolaMascheraTerreni = RicalcolaMascheraTerreni;
    s.TerreniSenzaTipoImu = [](const QString& CodFisc, QStringList& Terreni) {
        const std::optional<QStringList> t = TerreniSenzaTipoImu(CodFisc);
        Terreni = t.value_or(QStringList{});
        return t.has_value();
    };
    s.ApriMascheraFabbricati = ApriMascheraFabbricati;
    s.RicalcolaMascheraFabbricati = RicalcolaMascheraFabbricati;
    // Parcels and buildings a path wrote: their masks' recompute, then the marks their windows'
    // saves leave, from which the program brings the IRPEF and IMU figures up to date as when the
    // windows close. A parcel left without its kind for IMU is named by the path's own message.
    s.CalcolaQuadroScritto = [Altri = s.CalcolaQuadroScritto](int IdRes) {
        const QString CodFisc = PrgConf.CurrDich.CodFiscEsteso;
        if (IdRes == IdResTerreni) {
            QStringList NonCalcolati;
            return RicalcolaTerreni(NonCalcolati) && ScriviTraceRicalcoloImmobili(CodFisc);
        }
        if (IdRes == IdResFabbricati)
            return RicalcolaMascheraFabbricati() && ScriviTraceRicalcoloImmobili(CodFisc) &&
                   ScriviTraceVariazioneImu(CodFisc);
        return !Altri || Altri(IdRes);
    };
    ServiziImu() = {};
    ServiziImu().AggiornaAliquoteImu = AggiornaAliquoteImu;
    ServiziImu().OpenAliquoteImuForm = OpenAliquoteImuForm;
}
