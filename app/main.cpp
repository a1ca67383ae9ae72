#include "engine/services/Log.h"

int main() {
    Engine::Log::Info("velmora: nothing to run yet");
    return 0;
}
