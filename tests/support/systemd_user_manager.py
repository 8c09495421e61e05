'''The user's service manager as the reminders use it: reload, start and stop units.'''

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.AddMethods(MAIN_IFACE, [
        ('Reload', '', '', ''),
        ('StartUnit', 'ss', 'o', 'ret = "/org/freedesktop/systemd1/job/1"'),
        ('StopUnit', 'ss', 'o', 'ret = "/org/freedesktop/systemd1/job/1"'),
    ])
