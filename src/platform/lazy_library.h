// Libraries the program loads when it first needs them instead of at start:
// each one loaded at start (with the libraries it needs in turn) adds to the
// time before the first window, and some are needed by few sessions only.
#pragma once

#include <QString>
#include <initializer_list>

// A function to take from the library: where its address goes, and its name.
struct LazySymbol {
    void** slot;
    const char* name;
};

// Loads the library `soname` (it stays loaded) and fills every slot; returns
// an empty text, or why the library or one of the functions is missing (the
// slots are then left empty).
QString LoadLibrarySymbols(const char* soname, std::initializer_list<LazySymbol> symbols);

// The slot of a function pointer.
template <class Fn>
void** LazySlot(Fn*& fn)
{
    return reinterpret_cast<void**>(&fn);
}
