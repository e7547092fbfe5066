#pragma once

// Registers the pictures and the style sheet built into the program
// (":/icons/...", ":/styles/..."). They live in a static library, whose
// registration the linker would otherwise drop. Safe to call more than once.
void initResources();
