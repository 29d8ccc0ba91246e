#include "korvel.h"

int main() { return KorvelMain(); }
