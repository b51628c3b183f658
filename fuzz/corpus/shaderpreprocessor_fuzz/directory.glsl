#include "sub"
