// The least an ADB client can do: print a fixed listing and exit.
#include <unistd.h>

int main() {
    static const char listing[] = "List of devices attached\nR58M12AB3CD\tdevice\n\n";
    return write(STDOUT_FILENO, listing, sizeof listing - 1) == sizeof listing - 1 ? 0 : 1;
}
