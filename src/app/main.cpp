#include "app/app.h"

int main(int argc, char** argv) {
    return varnok::run_program(argc, argv);
}
