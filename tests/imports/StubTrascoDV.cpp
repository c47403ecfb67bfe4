// A stand-in for the porting utility. It appends its argument vector (tab-separated, one run a line)
// to the file named by ZOV_STUB_REGISTRO, then acts as the environment says:
//   ZOV_STUB_ATTESA  seconds to wait before answering; -1 waits for ever;
//   ZOV_STUB_ESITO   the outcome file's text, "|" between lines ("" an empty file); unset: none;
//   ZOV_STUB_COPIA   a file copied as the outcome, in place of ZOV_STUB_ESITO;
//   ZOV_STUB_CODICE  the exit status (0 unless set).
// The outcome goes to the file of "/NomeFileOut=", and a log to that of "/NomeFileLog=".

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string Valore(int argc, char** argv, const std::string& Switch) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(Switch, 0) == 0)
            return a.substr(Switch.size());
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (const char* Registro = std::getenv("ZOV_STUB_REGISTRO")) {
        std::ofstream r(Registro, std::ios::app);
        for (int i = 1; i < argc; ++i)
            r << (i > 1 ? "\t" : "") << argv[i];
        r << '\n';
    }
    if (const char* Attesa = std::getenv("ZOV_STUB_ATTESA")) {
        const int Secondi = std::atoi(Attesa);
        if (Secondi < 0)
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::seconds(Secondi));
    }
    const std::string Out = Valore(argc, argv, "/NomeFileOut=");
    if (const char* Copia = std::getenv("ZOV_STUB_COPIA"); Copia && !Out.empty()) {
        std::ifstream i(Copia, std::ios::binary);
        std::ofstream(Out, std::ios::binary) << i.rdbuf();
    } else if (const char* Esito = std::getenv("ZOV_STUB_ESITO"); Esito && !Out.empty()) {
        std::ofstream o(Out, std::ios::binary);
        for (const char* c = Esito; *c; ++c) {
            if (*c == '|')
                o << "\r\n";
            else
                o << *c;
        }
        if (*Esito)
            o << "\r\n";
    }
    const std::string Log = Valore(argc, argv, "/NomeFileLog=");
    if (!Log.empty())
        std::ofstream(Log) << "importazione eseguita\n";
    const char* Codice = std::getenv("ZOV_STUB_CODICE");
    return Codice ? std::atoi(Codice) : 0;
}
