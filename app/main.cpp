#include "engine/core/log.h"
int main() { tw::Log::Info("tailwag"); return 0; }
