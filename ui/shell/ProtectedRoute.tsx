import type { ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { Navigate } from 'react-router-dom';
import { useAuth } from '../contexts/AuthContext';

export interface ProtectedRouteProps {
  children: ReactNode;
  allowedRoles?: string[];
}

/** Lets a signed-in user through, and with `allowedRoles` only those roles. */
export function ProtectedRoute({ children, allowedRoles }: ProtectedRouteProps) {
  const { user, isAuthenticated, isLoading } = useAuth();

  if (isLoading) {
    return (
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'center', height: '100%' }}>
        <Typography color="text.secondary">Loading...</Typography>
      </Box>
    );
  }
  if (!isAuthenticated || !user) return <Navigate to="/login" replace />;
  if (allowedRoles && !allowedRoles.includes(user.role)) {
    return (
      <Box sx={{ m: 4 }}>
        <Alert severity="error">
          {`Access Denied. You don't have permission to access this page. Required role: ${allowedRoles.join(' or ')}.`}
        </Alert>
      </Box>
    );
  }
  return <>{children}</>;
}

export default ProtectedRoute;
