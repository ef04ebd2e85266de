#pragma once
// The security group windows and the set-password dialog reach the shell
// here: the templates, the 'ugrp' list and item creators and the
// Change Password entry.
void NBRegisterGroupWindows();
