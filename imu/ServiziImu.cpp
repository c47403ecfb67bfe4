#include "imu/ServiziImu.h"

#include "imu/LibAliquoteImu.h"
#include "imu/LibFinestraAliquoteImu.h"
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
    ServiziImu() = {};
    ServiziImu().AggiornaAliquoteImu = AggiornaAliquoteImu;
    ServiziImu().OpenAliquoteImuForm = OpenAliquoteImuForm;
}
