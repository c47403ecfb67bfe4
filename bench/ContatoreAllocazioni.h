#pragma once

// The allocations of the process, counted while a measured loop runs: malloc, calloc and realloc
// are replaced (Qt allocates through malloc, not through operator new). Include it in one source
// of a benchmark program only.

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

std::atomic<bool> ContaAllocazioni{false};
std::atomic<long> Allocazioni{0};

void Conta() {
    if (ContaAllocazioni.load(std::memory_order_relaxed))
        Allocazioni.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    Conta();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
    Conta();
    return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
    Conta();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
}

namespace {

// Counts the allocations made while it lives and reports them per iteration.
class TContatoreAllocazioni {
public:
    explicit TContatoreAllocazioni(benchmark::State& Stato) : FStato(Stato) {
        Allocazioni = 0;
        ContaAllocazioni = true;
    }
    ~TContatoreAllocazioni() {
        ContaAllocazioni = false;
        FStato.counters["allocazioni"] =
            benchmark::Counter(double(Allocazioni.load()), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& FStato;
};

} // namespace
