// Placeholder until the first game subsystem lands; keeps the library non-empty.
namespace tw::game { int LibraryAnchor = 0; }
