#include "organizer/todo/UN_ToDo.h"

void SendToDoMail(int) {}
