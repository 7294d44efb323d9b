/*
 * Constructs the application object and hands Run()'s result back as exit code.
 */
#include "app/tarvex_app.h"

int main(int argc, char** argv) {
    CTarvexApp app(argc, argv);
    return app.Run();
}
