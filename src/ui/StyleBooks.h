#pragma once

struct TStyleBook;

// Makes a style book the application's: recolours the generic icons and sets the style sheet
// on the application (when one exists). Does not change `UserChosenTheme`.
void ApplyStyleBook(const TStyleBook &styleBook);
