// familybooks: the program's entry point.
#include <cstdio>

int main() {
    std::puts("familybooks: the engine and libraries are built; the program window is not built yet.");
    return 0;
}
