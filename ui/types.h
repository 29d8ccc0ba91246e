// Shared types of the library: cells, screens, windows, menus, key codes.
#pragma once

#include <cstdint>

// Low byte the code page 437 character, high byte the attribute:
// bits 0-2 foreground, bit 3 bold, bits 4-6 background, bit 7 reverse.
using Cell = uint16_t;

// A Screen is 80 x 25 Cells, row-major, handed around as a pointer to its
// first Cell; it carries no header.
using Screen = Cell;

constexpr int16_t kScreenCols = 80;
constexpr int16_t kScreenRows = 25;
constexpr int kScreenCells = kScreenCols * kScreenRows;

// 16-bit key value; 0xFFFF is the refresh value that RxMenuItem reports.
using KeyCode = uint16_t;

constexpr KeyCode kKeyUp = 0x5B41;
constexpr KeyCode kKeyDown = 0x5B42;
constexpr KeyCode kKeyRight = 0x5B43;
constexpr KeyCode kKeyLeft = 0x5B44;
constexpr KeyCode kKeyRefresh = 0xFFFF;

struct Window {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    char title[32];
    uint8_t fill;
    uint8_t attr;
    uint8_t style;  // bits 0-1 border kind, bit 2 shadow
    Screen* screen;
    Cell* save;
    void* reserved;
};

// One function type serves as item action, menu help and MenuHelp.
using MenuFunc = int16_t (*)(void);
using MenuDisplayFunc = void (*)(Window*);

struct MenuItem {
    const char* text;
    int16_t hotkey;  // index of the hot letter; -1 unselectable; -2 title line
    MenuFunc action;
};

struct Menu {
    int16_t x;
    int16_t y;
    const char* title;
    int16_t count;
    MenuItem* items;
    MenuDisplayFunc display;
    uint8_t attr;
    uint8_t style;
    MenuFunc help;
};
