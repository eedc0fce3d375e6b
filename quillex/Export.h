/*
 * Exports what carries QUILLEX_API while QUILLEX_BUILD is defined, and imports it otherwise.
 */
#pragma once

#ifdef QUILLEX_BUILD
#define QUILLEX_API __declspec(dllexport)
#else
#define QUILLEX_API __declspec(dllimport)
#endif
