// Keeps a module library non-empty until its first source file lands.
