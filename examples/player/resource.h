/*
 * Defines a resource number that a resource script and C++ code can share.
 */
#pragma once

#define IDD_PLAYER 100
